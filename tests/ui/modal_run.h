#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

#include "framework/dialog.h"
#include "framework/testing.h"

// Runs the dialog modally and calls drive once its window is shown. Should
// drive leave the window open, the run is ended, so a failing check never
// hangs the test. Returns DoModal's end code.
inline int RunModal(Dialog& dialog, const std::function<void()>& drive)
{
    QTimer::singleShot(0, [&dialog, drive] {
        QWidget* window = WindowOf(dialog);
        if (window != nullptr && QTest::qWaitForWindowActive(window)) {
            drive();
        }
        if (WindowOf(dialog) != nullptr && WindowOf(dialog)->isVisible()) {
            dialog.EndDialog(-2);
        }
    });
    return dialog.DoModal();
}

inline QLineEdit* BoxOf(const Dialog& dialog, int id)
{
    return qobject_cast<QLineEdit*>(ControlWidgetOf(dialog, id));
}

inline QPushButton* ButtonOf(const Dialog& dialog, int id)
{
    return qobject_cast<QPushButton*>(ControlWidgetOf(dialog, id));
}

// What a modal message box showed before it was answered.
struct SeenMessage {
    int count = 0;
    QString caption;
    QString text;
    QStringList buttons;
};

// Answers every modal message box that opens while the returned object
// lives, pressing its first button, and records what it showed.
class MessageBoxAnswerer {
public:
    MessageBoxAnswerer()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || !box->isVisible()) {
                return;
            }
            ++m_seen.count;
            m_seen.caption = box->windowTitle();
            m_seen.text = box->text();
            m_seen.buttons.clear();
            for (QAbstractButton* button : box->buttons()) {
                m_seen.buttons << button->text();
            }
            box->buttons().first()->click();
        });
        m_timer.start(5);
    }
    const SeenMessage& Seen() const { return m_seen; }

private:
    QTimer m_timer;
    SeenMessage m_seen;
};
