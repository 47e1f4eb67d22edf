#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace qb {

// A question that needs an explicit yes: its title, its text, and the texts of its two actions.
struct ConfirmRequest
{
    QString title;
    QString body;
    QString cancelText;
    QString goText;
};

// Asks the question; the views take it as a function so that their tests can answer.
using Confirm = std::function<bool(const ConfirmRequest&)>;

// The modal confirmation over parent: a text action that declines and an orange filled action that
// goes ahead. Only that action gives true; closing the dialog any other way is a no.
bool askToConfirm(QWidget* parent, const ConfirmRequest& request);

} // namespace qb
