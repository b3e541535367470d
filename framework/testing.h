#pragma once

// Access for the framework's and the dialogs' tests: the toolkit widgets
// behind a dialog, and the few failures that cannot be brought about from
// outside.

#include <QWidget>

class Dialog;

// The dialog's window while it runs, else null.
QWidget* WindowOf(const Dialog& dialog);
// A control's widget by id while the dialog runs, else null.
QWidget* ControlWidgetOf(const Dialog& dialog, int id);
// Takes the system menu out of the dialog's window style, as a template
// without one would have it.
void RemoveSystemMenuStyle(Dialog& dialog);

// While set, every clipboard text block fails to allocate.
void SetTextBlockAllocationFails(bool fails);
