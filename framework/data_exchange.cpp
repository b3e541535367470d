#include "framework/data_exchange.h"

#include "core/number_text.h"
#include "framework/application.h"
#include "framework/dialog.h"

void DataExchange::FailNotANumber(int controlId)
{
    m_failed = true;
    const Application* application = Application::Instance();
    m_dialog.WarnAndFocus(application != nullptr ? application->Name() : std::string(), "请输入一个数字。", controlId);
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
