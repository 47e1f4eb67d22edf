#pragma once

#include "l10n/localization_scope.h"
#include "services/image_cache.h"
#include "services/panel_image_service.h"
#include "stores/interactive_findings_store.h"
#include "stores/settings_manager.h"
#include "ui/screens/inspector_window.h"
#include "ui/widgets/notice_bar.h"

#include "support/fake_file_dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QList>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace qb::test {

// An inspector in a window of its own, in English, over a store the test made, and what it works
// with besides that store, each the test's own: settings kept in no file, a file dialog the test
// answers, the answers of interactive panels, an images folder the test names, and the notices the
// inspector showed, in order. Going away, it closes the dialogs left open and the window before the
// store the test holds is gone.
class InspectorHarness
{
public:
    explicit InspectorHarness(const QString& imagesFolder) : images(imagesFolder)
    {
        LocalizationScope::instance().setLocale(AppLocale{"en", {}, {}});
    }
    ~InspectorHarness()
    {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (qobject_cast<QDialog*>(top)) {
                delete top;
            }
        }
        window.reset();
        LocalizationScope::instance().setLocale(std::nullopt);
    }
    InspectorHarness(const InspectorHarness&) = delete;
    InspectorHarness& operator=(const InspectorHarness&) = delete;

    // The inspector's collaborators over that store.
    InspectorWindow::Collaborators collaboratorsOver(PanelsStore& panels)
    {
        return {.panels = panels,
                .settings = manager,
                .findings = findings,
                .images = images,
                .imageCache = ImageCache::instance(),
                .dialogs = &dialogs,
                .showNotice = [this](const Notice& n) {
                    notices.append(n);
                }};
    }

    // A new inspector over that store, the one thing in a shown, active window of that height. The
    // events its showing posts are left to the test.
    void showInspector(PanelsStore& panels, int height)
    {
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        inspector = new InspectorWindow(collaboratorsOver(panels), window.get());
        layout->addWidget(inspector);
        window->resize(380, height);
        window->show();
        QApplication::setActiveWindow(window.get());
    }

    SettingsManager manager{nullptr};
    FakeFileDialogs dialogs;
    InteractiveFindingsNotifier findings;
    PanelImageService images;
    std::unique_ptr<QWidget> window;
    InspectorWindow* inspector = nullptr;
    QList<Notice> notices;
};

} // namespace qb::test
