/*
 * Drives the converter dialog the way a user would and checks what its boxes, members and modal
 * result become. RunModal opens the dialog and runs the callback while its widgets exist; inside
 * it a test fills the two boxes, presses a button or key, and reads the outcome back. The numbers
 * live twice, as text in the boxes and as doubles in the dialog, and several tests check where the
 * two may differ. The last tests cover focus order, command routing, layout and window flags, with
 * the dialog template as the reference for positions.
 */
#include <QFontMetrics>
#include <QLabel>
#include <QtTest>

#include <vector>

#include "core/conversion.h"
#include "framework/resources.h"
#include "framework/window_messages.h"
#include "res/resource.h"
#include "tests/ui/modal_run.h"
#include "ui/queltDlg.h"

namespace {

// One button press: what both boxes hold before it and what they must hold after it, as UTF-8
// text.
struct Press {
    const char* resistance;
    const char* temperature;
    int button;
    const char* resistanceAfter;
    const char* temperatureAfter;
};

}  // namespace

class ConverterDialogTest : public QObject {
    Q_OBJECT

private slots:
    void startsWithCaptionValuesAndFocus();
    void conversionsWriteTheOtherBox_data();
    void conversionsWriteTheOtherBox();
    void keepsFullPrecisionButConvertsTheShownText();
    void aBoxThatIsNotANumberIsReportedAndNothingChanges_data();
    void aBoxThatIsNotANumberIsReportedAndNothingChanges();
    void enterAndEscapeEndTheModalRun_data();
    void enterAndEscapeEndTheModalRun();
    void closeBoxEndsTheModalRun();
    void enterOnAFocusedButtonPressesThatButton();
    void tabVisitsTheSixTabStopsInTemplateOrder();
    void commandsAreRoutedByIdAndNotification();
    void controlsSitAtTheirDialogUnitRectangles();
    void windowIsFixedWithoutMinimiseOrMaximise();
};

void ConverterDialogTest::startsWithCaptionValuesAndFocus()
{
    CQueltDlg dialog;
    QCOMPARE(dialog.m_resistance, 100.0);
    QCOMPARE(dialog.m_temperature, 0.0);
    RunModal(dialog, [&] {
        QCOMPARE(WindowOf(dialog)->windowTitle(), QStringLiteral("quelt"));
        QCOMPARE(BoxOf(dialog, IDC_RESISTANCE)->text(), QStringLiteral("100"));
        QCOMPARE(BoxOf(dialog, IDC_TEMPERATURE)->text(), QStringLiteral("0"));
        QCOMPARE(QApplication::focusWidget(), BoxOf(dialog, IDC_RESISTANCE));
        QCOMPARE(BoxOf(dialog, IDC_RESISTANCE)->selectedText(), QStringLiteral("100"));
    });
}

void ConverterDialogTest::conversionsWriteTheOtherBox_data()
{
    QTest::addColumn<QString>("resistance");
    QTest::addColumn<QString>("temperature");
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("resistanceAfter");
    QTest::addColumn<QString>("temperatureAfter");
    // The source box keeps its text as typed, while the target is rewritten with two decimals,
    // even when the conversion has no result: 390.26 is outside the range towards temperature, so
    // the old 12.3 comes back as 12.30, and 18.48 leaves 0 as 0.00. The other end, 18.49, does
    // convert, to -200.00, and in the other direction 850 still gives 390.26. Surrounding spaces
    // and exponents are accepted, and 99.999 gives a tiny negative temperature that keeps its sign
    // as -0.00.
    const Press presses[] = {
        {"100", "0", IDC_TO_TEMPERATURE, "100", "0.00"},
        {"18.49", "0", IDC_TO_TEMPERATURE, "18.49", "-200.00"},
        {"150", "0", IDC_TO_TEMPERATURE, "150", "130.47"},
        {"390.26", "12.3", IDC_TO_TEMPERATURE, "390.26", "12.30"},
        {"18.48", "0", IDC_TO_TEMPERATURE, "18.48", "0.00"},
        {" 99.999 ", "0", IDC_TO_TEMPERATURE, " 99.999 ", "-0.00"},
        {"100", "25", IDC_TO_RESISTANCE, "109.73", "25"},
        {"100", "-200", IDC_TO_RESISTANCE, "18.49", "-200"},
        {"100", "850", IDC_TO_RESISTANCE, "390.26", "850"},
        {"100", "2.5e0", IDC_TO_RESISTANCE, "100.97", "2.5e0"},
        // Outside the table there is no resistance: the previous one stays.
        {"123.4", "900", IDC_TO_RESISTANCE, "123.40", "900"},
        {"123.4", "-273.15", IDC_TO_RESISTANCE, "123.40", "-273.15"},
        // Full-width digits as a Chinese input method types them.
        {"\xEF\xBC\x91\xEF\xBC\x95\xEF\xBC\x90", "0", IDC_TO_TEMPERATURE, "\xEF\xBC\x91\xEF\xBC\x95\xEF\xBC\x90",
         "130.47"},
    };
    for (const Press& press : presses) {
        // Decoding as UTF-8 turns the nine bytes of the last row into three full-width digits,
        // which must convert like the plain 150.
        QTest::addRow("%s|%s|%d", press.resistance, press.temperature, press.button)
            << QString::fromUtf8(press.resistance) << QString::fromUtf8(press.temperature) << press.button
            << QString::fromUtf8(press.resistanceAfter) << QString::fromUtf8(press.temperatureAfter);
    }
}

void ConverterDialogTest::conversionsWriteTheOtherBox()
{
    QFETCH(QString, resistance);
    QFETCH(QString, temperature);
    QFETCH(int, button);
    QFETCH(QString, resistanceAfter);
    QFETCH(QString, temperatureAfter);
    CQueltDlg dialog;
    RunModal(dialog, [&] {
        // Replaces the starting values 100 and 0, so that each row brings its own previous value
        // for the target box.
        BoxOf(dialog, IDC_RESISTANCE)->setText(resistance);
        BoxOf(dialog, IDC_TEMPERATURE)->setText(temperature);
        QTest::mouseClick(ButtonOf(dialog, button), Qt::LeftButton);
        QCOMPARE(BoxOf(dialog, IDC_RESISTANCE)->text(), resistanceAfter);
        QCOMPARE(BoxOf(dialog, IDC_TEMPERATURE)->text(), temperatureAfter);
    });
}

void ConverterDialogTest::keepsFullPrecisionButConvertsTheShownText()
{
    CQueltDlg dialog;
    RunModal(dialog, [&] {
        QLineEdit* resistance = BoxOf(dialog, IDC_RESISTANCE);
        // Typing then replaces the selected 100 instead of adding to it.
        resistance->selectAll();
        QTest::keyClicks(resistance, QStringLiteral("100.2"));
        QTest::mouseClick(ButtonOf(dialog, IDC_TO_TEMPERATURE), Qt::LeftButton);
        QCOMPARE(BoxOf(dialog, IDC_TEMPERATURE)->text(), QStringLiteral("0.51"));
        double expected = 0.0;
        QVERIFY(ResistanceToTemperature(100.2, expected));
        QCOMPARE(dialog.m_temperature, expected);
        // QCOMPARE on doubles allows a tiny relative error, so this states separately that the
        // member holds more digits than the box shows.
        QVERIFY(dialog.m_temperature != 0.51);
        // The way back reads the text 0.51 and not the precise member, which is why m_temperature
        // is exactly the shown value afterwards.
        QTest::mouseClick(ButtonOf(dialog, IDC_TO_RESISTANCE), Qt::LeftButton);
        QCOMPARE(BoxOf(dialog, IDC_RESISTANCE)->text(), QStringLiteral("100.20"));
        QCOMPARE(dialog.m_temperature, 0.51);
    });
}

void ConverterDialogTest::aBoxThatIsNotANumberIsReportedAndNothingChanges_data()
{
    QTest::addColumn<QString>("resistance");
    QTest::addColumn<QString>("temperature");
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("faultyBox");
    QTest::newRow("resistance, to temperature") << "abc"
                                                << "5" << IDC_TO_TEMPERATURE << IDC_RESISTANCE;
    // The resistance is not needed for this conversion, yet it is reported: both boxes have to
    // hold numbers whichever button is pressed.
    QTest::newRow("empty resistance, to resistance") << ""
                                                     << "5" << IDC_TO_RESISTANCE << IDC_RESISTANCE;
    // A decimal comma is refused and not read as 1 or 15; the next row does the same for nan,
    // which many parsers accept as a number.
    QTest::newRow("temperature, to temperature") << "150"
                                                 << "1,5" << IDC_TO_TEMPERATURE << IDC_TEMPERATURE;
    QTest::newRow("temperature, to resistance") << "150"
                                                << "nan" << IDC_TO_RESISTANCE << IDC_TEMPERATURE;
}

void ConverterDialogTest::aBoxThatIsNotANumberIsReportedAndNothingChanges()
{
    QFETCH(QString, resistance);
    QFETCH(QString, temperature);
    QFETCH(int, button);
    QFETCH(int, faultyBox);
    CQueltDlg dialog;
    RunModal(dialog, [&] {
        BoxOf(dialog, IDC_RESISTANCE)->setText(resistance);
        BoxOf(dialog, IDC_TEMPERATURE)->setText(temperature);
        // Taken after the boxes are filled and before the click, so a later difference can only
        // come from the click.
        const double resistanceBefore = dialog.m_resistance;
        const double temperatureBefore = dialog.m_temperature;
        // Has to exist before the click, because the message box opens and is answered while the
        // click is being handled.
        MessageBoxAnswerer answerer;
        QTest::mouseClick(ButtonOf(dialog, button), Qt::LeftButton);
        QCOMPARE(answerer.Seen().count, 1);
        QCOMPARE(answerer.Seen().caption, QStringLiteral("quelt"));
        QCOMPARE(answerer.Seen().text, QStringLiteral("请输入一个数字。"));
        QCOMPARE(answerer.Seen().buttons, QStringList{QStringLiteral("确定")});
        QCOMPARE(BoxOf(dialog, IDC_RESISTANCE)->text(), resistance);
        QCOMPARE(BoxOf(dialog, IDC_TEMPERATURE)->text(), temperature);
        QCOMPARE(dialog.m_temperature, temperatureBefore);
        // When the temperature is at fault, the resistance box holds a valid 150, and the test
        // leaves open whether that value was already stored.
        if (faultyBox == IDC_RESISTANCE) {
            QCOMPARE(dialog.m_resistance, resistanceBefore);
        }
        // Asks the window for its own focus widget, which does not depend on the window being the
        // active one.
        QCOMPARE(WindowOf(dialog)->focusWidget(), BoxOf(dialog, faultyBox));
        // The whole text is selected, ready to be typed over; for the empty box both sides are
        // empty strings.
        QCOMPARE(BoxOf(dialog, faultyBox)->selectedText(), BoxOf(dialog, faultyBox)->text());
    });
}

void ConverterDialogTest::enterAndEscapeEndTheModalRun_data()
{
    QTest::addColumn<int>("box");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("endCode");
    // Return and the keypad's Enter are different key codes in Qt, so both are tried. Keys are
    // stored as int to fit the column type and cast back before use.
    QTest::newRow("Enter in the resistance box") << IDC_RESISTANCE << int(Qt::Key_Return) << kOkCommand;
    QTest::newRow("keypad Enter in the temperature box") << IDC_TEMPERATURE << int(Qt::Key_Enter) << kOkCommand;
    QTest::newRow("Esc in the resistance box") << IDC_RESISTANCE << int(Qt::Key_Escape) << kCancelCommand;
}

void ConverterDialogTest::enterAndEscapeEndTheModalRun()
{
    QFETCH(int, box);
    QFETCH(int, key);
    QFETCH(int, endCode);
    CQueltDlg dialog;
    const int result = RunModal(dialog, [&] {
        // With 150 in the box, an unwanted conversion would show as 130.47 in place of the 0
        // checked below.
        BoxOf(dialog, IDC_RESISTANCE)->setText(QStringLiteral("150"));
        BoxOf(dialog, box)->setFocus();
        QTest::keyClick(BoxOf(dialog, box), static_cast<Qt::Key>(key));
        // Enter converts nothing on its way to ending the run.
        QCOMPARE(BoxOf(dialog, IDC_TEMPERATURE)->text(), QStringLiteral("0"));
    });
    QCOMPARE(result, endCode);
    // The window is gone once the run has ended although the dialog object lives on, so WindowOf
    // and the box helpers are of use only inside the callback.
    QCOMPARE(WindowOf(dialog), nullptr);
}

void ConverterDialogTest::enterOnAFocusedButtonPressesThatButton()
{
    CQueltDlg dialog;
    const int result = RunModal(dialog, [&] {
        BoxOf(dialog, IDC_RESISTANCE)->setText(QStringLiteral("150"));
        ButtonOf(dialog, IDC_TO_TEMPERATURE)->setFocus();
        QTest::keyClick(ButtonOf(dialog, IDC_TO_TEMPERATURE), Qt::Key_Return);
        QCOMPARE(BoxOf(dialog, IDC_TEMPERATURE)->text(), QStringLiteral("130.47"));
        // Enter on a focused button must not end the run as it does in a box, so the test ends it
        // itself; the 7 passed to EndDialog comes back as the result.
        QVERIFY(WindowOf(dialog)->isVisible());
        dialog.EndDialog(7);
    });
    QCOMPARE(result, 7);
}

void ConverterDialogTest::closeBoxEndsTheModalRun()
{
    CQueltDlg dialog;
    // Closing the window counts as cancelling and gives the same end code as Esc.
    const int result = RunModal(dialog, [&] { WindowOf(dialog)->close(); });
    QCOMPARE(result, kCancelCommand);
}

void ConverterDialogTest::tabVisitsTheSixTabStopsInTemplateOrder()
{
    CQueltDlg dialog;
    RunModal(dialog, [&] {
        // Starts with the stop after the resistance box, which has the focus at first, and ends
        // with that box to show that Tab wraps round.
        const std::vector<int> order = {IDC_TEMPERATURE,     IDC_TO_TEMPERATURE,   IDC_TO_RESISTANCE,
                                        IDC_COPY_RESISTANCE, IDC_COPY_TEMPERATURE, IDC_RESISTANCE};
        QCOMPARE(QApplication::focusWidget(), ControlWidgetOf(dialog, IDC_RESISTANCE));
        for (const int id : order) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), ControlWidgetOf(dialog, id));
        }
        // Tabbing into a box selects its text.
        QCOMPARE(BoxOf(dialog, IDC_RESISTANCE)->selectedText(), QStringLiteral("100"));
    });
}

void ConverterDialogTest::commandsAreRoutedByIdAndNotification()
{
    CQueltDlg dialog;
    RunModal(dialog, [&] {
        BoxOf(dialog, IDC_RESISTANCE)->setText(QStringLiteral("150"));
        // Another notification of the same button is not a click.
        dialog.Send(kCommandMessage, CommandParameter(IDC_TO_TEMPERATURE, 6), 0);
        QCOMPARE(BoxOf(dialog, IDC_TEMPERATURE)->text(), QStringLiteral("0"));
        dialog.Send(kCommandMessage, CommandParameter(IDC_TO_TEMPERATURE, kButtonClicked), 0);
        QCOMPARE(BoxOf(dialog, IDC_TEMPERATURE)->text(), QStringLiteral("130.47"));
        // An id no entry names reaches no handler.
        BoxOf(dialog, IDC_TEMPERATURE)->setText(QStringLiteral("25"));
        // If this ran the conversion to resistance, 25 would turn the 150 into 109.73; the next
        // command does exactly that with the button's own id.
        dialog.Send(kCommandMessage, CommandParameter(IDC_RESISTANCE_LABEL, kButtonClicked), 0);
        QCOMPARE(BoxOf(dialog, IDC_RESISTANCE)->text(), QStringLiteral("150"));
        dialog.Send(kCommandMessage, CommandParameter(IDC_TO_RESISTANCE, kButtonClicked), 0);
        QCOMPARE(BoxOf(dialog, IDC_RESISTANCE)->text(), QStringLiteral("109.73"));
    });
}

void ConverterDialogTest::controlsSitAtTheirDialogUnitRectangles()
{
    const DialogTemplate* dialogTemplate = FindDialogTemplate(IDD_QUELT_DIALOG);
    QVERIFY(dialogTemplate != nullptr);
    QCOMPARE(dialogTemplate->items.size(), std::size_t{12});
    CQueltDlg dialog;
    RunModal(dialog, [&] {
        QWidget* window = WindowOf(dialog);
        // One horizontal unit is a quarter of the average width of the 52
        // Latin letters, one vertical unit an eighth of the font height;
        // each coordinate is rounded to the nearest pixel.
        const QFontMetrics metrics(window->font());
        const int letters =
            metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
        // 52 letters divided by 26 give twice the average width, so adding 1 and halving rounds to
        // the nearest: 364 gives 14 and then 7, while 390 gives 15 and then 8.
        const int averageWidth = (letters / 26 + 1) / 2;
        const int height = metrics.height();
        // Adding half the divisor rounds to the nearest pixel: with an average width of 7, 209
        // units make 1465 / 4 = 366. Likewise, with a font height of 13, 97 units down make 1265 /
        // 8 = 158.
        auto across = [&](int units) { return (units * averageWidth + 2) / 4; };
        auto down = [&](int units) { return (units * height + 4) / 8; };
        // The pixel sizes derive from this font's metrics, so its family and size are checked
        // before the rectangles.
        QVERIFY(window->font().families().contains(QStringLiteral("Noto Sans CJK SC")));
        QCOMPARE(window->font().pointSize(), 9);
        QCOMPARE(window->size(), QSize(across(209), down(97)));
        for (std::size_t index = 0; index < dialogTemplate->items.size(); ++index) {
            const DialogItemTemplate& item = dialogTemplate->items[index];
            // Statics without an id of their own are found by their place.
            QWidget* widget = window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).at(static_cast<int>(index));
            // Position and size are rounded separately, so a right or bottom edge can lie a pixel
            // away from where rounding the edge itself would put it.
            const QRect expected(across(item.x), down(item.y), across(item.width), down(item.height));
            QCOMPARE(widget->geometry(), expected);
            QVERIFY(widget->isVisible());
        }
        QCOMPARE(qobject_cast<QLabel*>(window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).at(8))->text(),
                 QStringLiteral("电阻范围：18.49Ω~390.26Ω"));
    });
}

void ConverterDialogTest::windowIsFixedWithoutMinimiseOrMaximise()
{
    CQueltDlg dialog;
    RunModal(dialog, [&] {
        QWidget* window = WindowOf(dialog);
        // Equal minimum and maximum sizes are how Qt keeps a window from being resized.
        QCOMPARE(window->minimumSize(), window->maximumSize());
        const Qt::WindowFlags flags = window->windowFlags();
        QCOMPARE(flags & Qt::WindowType_Mask, Qt::Window);
        QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        // In a QDialog, Enter presses a default or auto-default button. Both stay off, since Enter
        // in a box has to end the run and convert nothing.
        for (const int id : {IDC_TO_TEMPERATURE, IDC_TO_RESISTANCE, IDC_COPY_RESISTANCE, IDC_COPY_TEMPERATURE}) {
            QVERIFY(!ButtonOf(dialog, id)->isDefault());
            QVERIFY(!ButtonOf(dialog, id)->autoDefault());
        }
    });
}

QTEST_MAIN(ConverterDialogTest)
#include "converter_dialog_test.moc"
