#include "framework/data_exchange.h"

#include <QMessageBox>
#include <QPushButton>

#include "core/number_text.h"
#include "framework/application.h"
#include "framework/dialog.h"
#include "framework/dialog_window.h"

namespace {

const QString kNotANumberText = QStringLiteral("请输入一个数字。");
const QString kOkButtonText = QStringLiteral("确定");

}  // namespace

void DataExchange::FailNotANumber(int controlId)
{
    m_failed = true;
    DialogWindow* window = m_dialog.m_state->window.get();
    const Application* application = Application::Instance();
    const QString caption = application != nullptr ? QString::fromStdString(application->Name()) : QString();
    QMessageBox message(QMessageBox::Warning, caption, kNotANumberText, QMessageBox::NoButton, window);
    message.addButton(kOkButtonText, QMessageBox::AcceptRole);
    message.exec();
    if (window != nullptr) {
        // Back to the dialog, as the window manager does when a modal box
        // closes, with the focus on the faulty box.
        window->activateWindow();
        window->FocusAndSelect(controlId);
    }
}

void ExchangeDouble(DataExchange& exchange, int controlId, double& value)
{
    if (exchange.Failed()) {
        return;
    }
    Control box = exchange.GetDialog().ChildControl(controlId);
    if (!exchange.SaveAndValidate()) {
        box.SetText(FormatShortest(value));
        return;
    }
    const std::optional<double> number = ParseNumber(box.Text());
    if (!number) {
        exchange.FailNotANumber(controlId);
        return;
    }
    value = *number;
}
