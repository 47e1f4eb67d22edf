#pragma once

#include <QObject>

namespace qb {

// Tells when the panel store's edit mode begins and when it has ended. The store keeps no view of
// the window: whoever owns the window decides what editing means for it.
class EditingSignals : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
Q_SIGNALS:
    // Before the edit-mode state is shown.
    void editingBegan();
    // After the working copy was written back and the view-mode state is shown.
    void editingEnded();
};

} // namespace qb
