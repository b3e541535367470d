#include <QClipboard>
#include <QGuiApplication>
#include <QtTest>

#include <optional>
#include <vector>

#include "framework/clipboard.h"
#include "res/resource.h"
#include "tests/ui/modal_run.h"
#include "ui/queltDlg.h"

class CopyTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void copiesTheBoxTextAsItStands_data();
    void copiesTheBoxTextAsItStands();
    void aBoxThatIsNotANumberIsReportedAndCopiedAllTheSame();
    void aClipboardHeldOpenElsewhereIsLeftAlone();
    void aFailedAllocationLeavesTheClipboardEmptyAndClosed();
};

void CopyTest::init()
{
    QGuiApplication::clipboard()->setText(QStringLiteral("held before"));
    SetTextBlockAllocationFails(false);
}

void CopyTest::copiesTheBoxTextAsItStands_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("blockSize");
    QTest::newRow("two decimals") << IDC_COPY_TEMPERATURE << IDC_TEMPERATURE << "100.00" << 7;
    QTest::newRow("blanks kept") << IDC_COPY_RESISTANCE << IDC_RESISTANCE << "  150 " << 7;
    QTest::newRow("initial text") << IDC_COPY_RESISTANCE << IDC_RESISTANCE << "100" << 4;
    QTest::newRow("exponent form") << IDC_COPY_TEMPERATURE << IDC_TEMPERATURE << "1e2" << 4;
    // Full-width digits are three UTF-8 bytes each.
    QTest::newRow("full-width digits") << IDC_COPY_RESISTANCE << IDC_RESISTANCE << "１５０" << 10;
}

void CopyTest::copiesTheBoxTextAsItStands()
{
    QFETCH(int, button);
    QFETCH(int, box);
    QFETCH(QString, text);
    QFETCH(int, blockSize);
    CQueltDlg dialog;
    RunModal(dialog, [&] {
        BoxOf(dialog, box)->setText(text);
        const QString otherBefore = BoxOf(dialog, box == IDC_RESISTANCE ? IDC_TEMPERATURE : IDC_RESISTANCE)->text();
        QTest::mouseClick(ButtonOf(dialog, button), Qt::LeftButton);
        const std::optional<std::vector<char>> block = ClipboardSession::PlacedTextBlock();
        QVERIFY(block.has_value());
        QCOMPARE(static_cast<int>(block->size()), blockSize);
        QCOMPARE(block->back(), '\0');
        QCOMPARE(QByteArray(block->data(), static_cast<qsizetype>(block->size() - 1)), text.toUtf8());
        QCOMPARE(QGuiApplication::clipboard()->text(), text);
        QCOMPARE(ClipboardSession::Owner(), &dialog);
        QCOMPARE(BoxOf(dialog, box)->text(), text);
        QCOMPARE(BoxOf(dialog, box == IDC_RESISTANCE ? IDC_TEMPERATURE : IDC_RESISTANCE)->text(), otherBefore);
    });
}

void CopyTest::aBoxThatIsNotANumberIsReportedAndCopiedAllTheSame()
{
    struct Case {
        const char* text;
        int blockSize;
    };
    // An empty box gives an empty text, one zero byte; Chinese text its
    // UTF-8 bytes, three a character.
    const Case cases[] = {{"", 1}, {"温度", 7}, {"abc", 4}};
    for (const Case& c : cases) {
        QGuiApplication::clipboard()->setText(QStringLiteral("held before"));
        CQueltDlg dialog;
        RunModal(dialog, [&] {
            BoxOf(dialog, IDC_RESISTANCE)->setText(QString::fromUtf8(c.text));
            MessageBoxAnswerer answerer;
            QTest::mouseClick(ButtonOf(dialog, IDC_COPY_RESISTANCE), Qt::LeftButton);
            QCOMPARE(answerer.Seen().count, 1);
            QCOMPARE(answerer.Seen().text, QStringLiteral("请输入一个数字。"));
            const std::optional<std::vector<char>> block = ClipboardSession::PlacedTextBlock();
            QVERIFY(block.has_value());
            QCOMPARE(static_cast<int>(block->size()), c.blockSize);
            QCOMPARE(QGuiApplication::clipboard()->text(), QString::fromUtf8(c.text));
            QCOMPARE(BoxOf(dialog, IDC_RESISTANCE)->text(), QString::fromUtf8(c.text));
        });
    }
}

void CopyTest::aClipboardHeldOpenElsewhereIsLeftAlone()
{
    CQueltDlg dialog;
    RunModal(dialog, [&] {
        BoxOf(dialog, IDC_TEMPERATURE)->setText(QStringLiteral("25"));
        QTest::mouseClick(ButtonOf(dialog, IDC_COPY_TEMPERATURE), Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("25"));
        BoxOf(dialog, IDC_TEMPERATURE)->setText(QStringLiteral("30"));
        {
            ClipboardSession elsewhere;
            QVERIFY(elsewhere.Open(dialog));
            MessageBoxAnswerer answerer;
            QTest::mouseClick(ButtonOf(dialog, IDC_COPY_TEMPERATURE), Qt::LeftButton);
            QCOMPARE(answerer.Seen().count, 0);
            QCOMPARE(ClipboardSession::PlacedTextBlock(), std::optional<std::vector<char>>({'2', '5', '\0'}));
        }
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("25"));
        // Once the other holder has closed it, copying works again.
        QTest::mouseClick(ButtonOf(dialog, IDC_COPY_TEMPERATURE), Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("30"));
    });
}

void CopyTest::aFailedAllocationLeavesTheClipboardEmptyAndClosed()
{
    CQueltDlg dialog;
    RunModal(dialog, [&] {
        SetTextBlockAllocationFails(true);
        QTest::mouseClick(ButtonOf(dialog, IDC_COPY_RESISTANCE), Qt::LeftButton);
        SetTextBlockAllocationFails(false);
        QCOMPARE(ClipboardSession::PlacedTextBlock(), std::nullopt);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString());
        ClipboardSession next;
        QVERIFY(next.Open(dialog));
    });
}

QTEST_MAIN(CopyTest)
#include "copy_test.moc"
