#pragma once

#include "platform/window_mode_manager.h"
#include "utils/async.h"

#include <QDialog>
#include <QFuture>
#include <QPointer>
#include <QPromise>

#include <memory>
#include <type_traits>
#include <utility>

namespace qb {

enum class DialogShow
{
    // QDialog::open: modal to the window it belongs to.
    windowModal,
    // QDialog::show: the modality the dialog set itself.
    asSet,
};

namespace detail {
// Shows the dialog, raises and activates it, and keeps its native id for WindowModeManager.
void bringDialogToFront(QDialog& dialog, DialogShow how);
} // namespace detail

// Shows the dialog that make(parent) builds, parent being the window of context while it lives,
// inside the window modes' withKeyboardFocus, and gives what finish(dialog, result) makes of it
// once it closes. The closed dialog is deleted only once the focus has gone back: until then the
// window manager may still name it as the window in front, and it must count as ours.
template <typename Make, typename Finish>
auto showInFront(WindowModeManager& windowModes, QWidget* context, DialogShow how, Make make, Finish finish)
{
    using Dialog = std::remove_pointer_t<std::invoke_result_t<Make&, QWidget*>>;
    using Result = std::invoke_result_t<Finish&, Dialog&, int>;
    QPointer<QWidget> owner(context);
    auto shown = std::make_shared<QPointer<Dialog>>();
    return windowModes
        .withKeyboardFocus([owner, how, make = std::move(make), finish = std::move(finish), shown] {
            auto promise = std::make_shared<QPromise<Result>>();
            promise->start();
            Dialog* dialog = make(owner ? owner->window() : nullptr);
            *shown = dialog;
            QObject::connect(dialog, &QDialog::finished, dialog, [dialog, promise, finish](int result) {
                if constexpr (std::is_void_v<Result>) {
                    finish(*dialog, result);
                } else {
                    promise->addResult(finish(*dialog, result));
                }
                promise->finish();
            });
            detail::bringDialogToFront(*dialog, how);
            return promise->future();
        })
        .then(uiContext(), [shown](QFuture<Result> done) {
            if (*shown) {
                (*shown)->deleteLater();
            }
            if constexpr (std::is_void_v<Result>) {
                done.waitForFinished();
            } else {
                return done.result();
            }
        });
}

// The same for a dialog whose closing is all the caller waits for.
template <typename Make>
QFuture<void> showInFront(WindowModeManager& windowModes, QWidget* context, DialogShow how, Make make)
{
    using Dialog = std::remove_pointer_t<std::invoke_result_t<Make&, QWidget*>>;
    return showInFront(windowModes, context, how, std::move(make), [](Dialog&, int) {});
}

} // namespace qb
