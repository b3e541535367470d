#pragma once

// Access for the tests of what only this backend has: the toolkit widgets
// behind a dialog.

#include <QWidget>

#include "framework/testing.h"

// The dialog's window while it runs, else null.
QWidget* WindowOf(const Dialog& dialog);
// A control's widget by id while the dialog runs, else null.
QWidget* ControlWidgetOf(const Dialog& dialog, int id);
