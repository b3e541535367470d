/*
 * Exercises the converter window's system menu, About box and icon by running a real dialog
 * through RunModal and checking it from a callback while it is open. System commands are delivered
 * with Send, and since an About box holds up that call until it closes, a timer-driven helper has
 * to exist beforehand to read and dismiss the box. A derived dialog records the commands that
 * reach the default handling, and a swapped resource directory takes the About text away. The
 * painting tests render the window into an image and compare it with one drawn separately.
 */
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QtTest>

#include <utility>
#include <vector>

#include "framework/icon_resource.h"
#include "framework/paint_context.h"
#include "framework/resources.h"
#include "framework/system_menu.h"
#include "framework/window_messages.h"
#include "res/resource.h"
#include "tests/ui/modal_run.h"
#include "ui/queltDlg.h"

namespace {

// The converter window, with its default system-command handling recorded
// instead of carried out, and optionally without a system menu.
class ProbeDialog : public CQueltDlg {
public:
    std::vector<std::pair<std::uint32_t, std::int32_t>> defaultCommands;
    // Read in OnInitDialog, so it has to be set before RunModal.
    bool withoutSystemMenu = false;

protected:
    bool OnInitDialog() override
    {
        // The style goes before the base class initialises, so that its code already meets a
        // window without a system menu.
        if (withoutSystemMenu) {
            RemoveSystemMenuStyle(*this);
        }
        return CQueltDlg::OnInitDialog();
    }
    void DefaultSystemCommand(std::uint32_t id, std::int32_t lParam) override
    {
        // The base handler is not called, so a recorded command goes no further and the modal run
        // carries on.
        defaultCommands.emplace_back(id, lParam);
    }
};

// Closes every About box that opens while it lives with its 确定 button,
// and records what the box showed.
class AboutBoxCloser {
public:
    AboutBoxCloser()
    {
        // Polling is needed because the test's own code is stuck inside Send while the box is
        // open; the timer still fires in the box's event loop. The converter window is skipped by
        // its title, and a box not yet visible is left for a later tick.
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* box = QApplication::activeModalWidget();
            if (box == nullptr || box->windowTitle() != QStringLiteral("关于 quelt") || !box->isVisible()) {
                return;
            }
            // Counts ticks that found a box, which equals the number of boxes because the click or
            // key below closes the box before the next tick.
            ++opened;
            // Keeps the texts of the latest box only; otherwise two boxes with two text labels
            // each would leave four entries.
            texts.clear();
            for (QLabel* label : box->findChildren<QLabel*>()) {
                if (label->pixmap().isNull()) {
                    texts << label->text();
                } else {
                    iconSize = label->pixmap().size();
                }
            }
            for (QPushButton* button : box->findChildren<QPushButton*>()) {
                if (button->text() == QStringLiteral("确定")) {
                    okIsDefault = button->isDefault();
                    // Enter is sent to the box and not to the button, so it closes the box only by
                    // way of the default button.
                    useEnter ? QTest::keyClick(box, Qt::Key_Return) : button->click();
                }
            }
        });
        m_timer.start(5);
    }
    int opened = 0;
    bool useEnter = false;
    bool okIsDefault = false;
    QStringList texts;
    QSize iconSize;

private:
    QTimer m_timer;
};

// Still supplies the dialogs and icons, so the converter window opens as usual and only string
// lookups come up empty.
const ResourceDirectory kWithoutAboutText = {
    .language = g_moduleResources.language,
    .dialogs = g_moduleResources.dialogs,
    .strings = {},
    .iconGroups = g_moduleResources.iconGroups,
    .iconImages = g_moduleResources.iconImages,
    .versionRecord = g_moduleResources.versionRecord,
};

// Packs each entry's flags above its 16-bit id, so a plain entry compares equal to its bare id and
// a separator with id 0 becomes kMenuSeparator << 16. Without a system menu the result is empty.
std::vector<std::pair<std::uint32_t, std::string>> MenuOf(Dialog& dialog)
{
    std::vector<std::pair<std::uint32_t, std::string>> entries;
    if (SystemMenu* menu = dialog.GetSystemMenu(false)) {
        for (const SystemMenuItem& item : menu->Items()) {
            entries.emplace_back(item.id | item.flags << 16, item.text);
        }
    }
    return entries;
}

}  // namespace

class AboutAndIconTest : public QObject {
    Q_OBJECT

private slots:
    void systemMenuEndsWithTheAboutEntryAndIconsAreSet();
    void withoutSystemMenuOrAboutTextNoEntryIsAdded();
    // QtTest does not run a slot ending in _data as a test: it calls it first to fill the table,
    // then runs the slot of the same name once per row.
    void aboutCommandsOpenAFreshAboutBoxEachTime_data();
    void aboutCommandsOpenAFreshAboutBoxEachTime();
    void otherSystemCommandsReachTheDefaultHandlingUnchanged();
    void rightClickOutsideTheBoxesShowsTheSystemMenu();
    void minimisedPaintingCentresTheIcon_data();
    void minimisedPaintingCentresTheIcon();
    void paintingWhileNotMinimisedDrawsNoIcon();
};

void AboutAndIconTest::systemMenuEndsWithTheAboutEntryAndIconsAreSet()
{
    CQueltDlg dialog;
    QVERIFY(dialog.m_hIcon != nullptr);
    RunModal(dialog, [&] {
        const std::vector<std::pair<std::uint32_t, std::string>> expected = {
            {kMoveSystemCommand, "移动(&M)"},
            {kCloseSystemCommand, "关闭(&C)"},
            {kMenuSeparator << 16, ""},
            {IDM_ABOUTBOX, "关于 quelt(&A)..."},
        };
        QVERIFY(MenuOf(dialog) == expected);
        QCOMPARE(dialog.GetIcon(true), dialog.m_hIcon);
        QCOMPARE(dialog.GetIcon(false), dialog.m_hIcon);
        QVERIFY(!WindowOf(dialog)->windowIcon().isNull());
        const std::intptr_t dragIcon = dialog.Send(kQueryDragIconMessage, 0, 0);
        QCOMPARE(dragIcon, reinterpret_cast<std::intptr_t>(dialog.m_hIcon));
    });
}

void AboutAndIconTest::withoutSystemMenuOrAboutTextNoEntryIsAdded()
{
    {
        ProbeDialog dialog;
        dialog.withoutSystemMenu = true;
        RunModal(dialog, [&] {
            QCOMPARE(dialog.GetSystemMenu(false), nullptr);
            QCOMPARE(dialog.GetIcon(true), dialog.m_hIcon);
            QCOMPARE(dialog.GetIcon(false), dialog.m_hIcon);
        });
    }
    UseResourceDirectory(&kWithoutAboutText);
    CQueltDlg dialog;
    RunModal(dialog, [&] {
        // Only the move and close entries remain: with no text for the About entry, its separator
        // is left out as well.
        QCOMPARE(MenuOf(dialog).size(), std::size_t{2});
        QCOMPARE(dialog.GetIcon(true), dialog.m_hIcon);
        QCOMPARE(dialog.GetIcon(false), dialog.m_hIcon);
    });
    // Later tests need the About text again. A failed check above returns from the callback alone,
    // so this line is still reached.
    UseResourceDirectory(nullptr);
}

void AboutAndIconTest::aboutCommandsOpenAFreshAboutBoxEachTime_data()
{
    QTest::addColumn<quint32>("command");
    QTest::addColumn<bool>("useEnter");
    // Each value gives 0x0010 under the mask 0xFFF0: 0x001F loses its low four bits, and
    // 0xFFFF001F its upper sixteen as well.
    for (const quint32 command : {0x0010u, 0x0011u, 0x001Fu, 0x00010010u, 0xFFFF001Fu}) {
        QTest::addRow("0x%x", command) << command << false;
    }
    QTest::newRow("closed with Enter") << 0x0010u << true;
}

void AboutAndIconTest::aboutCommandsOpenAFreshAboutBoxEachTime()
{
    QFETCH(quint32, command);
    QFETCH(bool, useEnter);
    ProbeDialog dialog;
    RunModal(dialog, [&] {
        AboutBoxCloser closer;
        closer.useEnter = useEnter;
        dialog.Send(kSystemCommandMessage, command, 0);
        QCOMPARE(closer.opened, 1);
        dialog.Send(kSystemCommandMessage, command, 0);
        QCOMPARE(closer.opened, 2);
        QVERIFY(closer.okIsDefault);
        QVERIFY(closer.texts.contains(QStringLiteral("quelt 1.0 版")));
        QCOMPARE(closer.texts.size(), 2);
        QCOMPARE(closer.iconSize, QSize(32, 32));
        QVERIFY(dialog.defaultCommands.empty());
        QVERIFY(WindowOf(dialog)->isVisible());
    });
}

void AboutAndIconTest::otherSystemCommandsReachTheDefaultHandlingUnchanged()
{
    ProbeDialog dialog;
    RunModal(dialog, [&] {
        AboutBoxCloser closer;
        // None of these gives 0x0010 under 0xFFF0; 0x000F gives 0 and 0x0020 stays as it is. The
        // recorded ids must keep their low bits, so 0xF012 may not arrive as 0xF010.
        const std::vector<std::pair<std::uint32_t, std::int32_t>> sent = {
            {0xF012, 0x00120034}, {0xF060, 0}, {0x0020, 7}, {0x000F, -1}, {0x0000, 0}, {0xFFFF0000, 1}, {0x0100, 2},
        };
        for (const auto& [id, lParam] : sent) {
            dialog.Send(kSystemCommandMessage, id, lParam);
        }
        QCOMPARE(closer.opened, 0);
        QVERIFY(dialog.defaultCommands == sent);
    });
}

void AboutAndIconTest::rightClickOutsideTheBoxesShowsTheSystemMenu()
{
    CQueltDlg dialog;
    RunModal(dialog, [&] {
        QWidget* window = WindowOf(dialog);
        AboutBoxCloser closer;
        QStringList shown;
        // Scheduled before the event is sent, because the menu runs its own event loop inside
        // sendEvent. The last action is the About entry, whose box the closer then dismisses.
        QTimer::singleShot(20, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QVERIFY(menu != nullptr);
            for (QAction* action : menu->actions()) {
                shown << (action->isSeparator() ? QStringLiteral("-") : action->text());
            }
            menu->setActiveAction(menu->actions().last());
            QTest::keyClick(menu, Qt::Key_Return);
        });
        const QPoint outsideTheBoxes(5, 5);
        QContextMenuEvent event(QContextMenuEvent::Mouse, outsideTheBoxes, window->mapToGlobal(outsideTheBoxes));
        QApplication::sendEvent(window, &event);
        // The parentheses keep the commas inside the braces from splitting the macro's arguments.
        QCOMPARE(shown, (QStringList{"移动(&M)", "关闭(&C)", "-", "关于 quelt(&A)..."}));
        QCOMPARE(closer.opened, 1);
    });
}

// The expected offset is (client size - 32 + 1) / 2 on each axis: width 36 gives 5 / 2 = 2, width
// 29 gives -2 / 2 = -1, and height 40 gives 9 / 2 = 4.
void AboutAndIconTest::minimisedPaintingCentresTheIcon_data()
{
    QTest::addColumn<int>("clientWidth");
    QTest::addColumn<int>("clientHeight");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    // Division truncates toward zero: 30 gives 0 where the floor gives -1,
    // 28 gives -1 where the floor gives -2.
    const int table[][2] = {{36, 2}, {33, 1}, {32, 0}, {31, 0}, {30, 0}, {29, -1}, {28, -1}};
    for (const auto& [width, x] : table) {
        QTest::addRow("width %d", width) << width << 40 << x << 4;
    }
    QTest::newRow("height 29") << 36 << 29 << 2 << -1;
    QTest::newRow("height 33") << 36 << 33 << 2 << 1;
}

void AboutAndIconTest::minimisedPaintingCentresTheIcon()
{
    QFETCH(int, clientWidth);
    QFETCH(int, clientHeight);
    QFETCH(int, x);
    QFETCH(int, y);
    // The offsets in the table hold only for a 32 by 32 icon.
    QCOMPARE(GetSystemMetric(kIconWidthMetric), 32);
    QCOMPARE(GetSystemMetric(kIconHeightMetric), 32);
    CQueltDlg dialog;
    RunModal(dialog, [&] {
        QWidget* window = WindowOf(dialog);
        window->setFixedSize(clientWidth, clientHeight);
        window->setWindowState(Qt::WindowMinimized);
        QVERIFY(dialog.IsMinimized());
        QImage painted(clientWidth, clientHeight, QImage::Format_ARGB32_Premultiplied);
        // Starting from transparent, any pixel the window fails to paint differs from the opaque
        // background expected below.
        painted.fill(Qt::transparent);
        // Only the window's own painting: no background of the toolkit's and
        // no child controls.
        window->render(&painted, QPoint(), QRegion(), QWidget::RenderFlags());

        QImage expected(clientWidth, clientHeight, QImage::Format_ARGB32_Premultiplied);
        expected.fill(window->palette().window().color());
        QPainter painter(&expected);
        // A negative offset cuts off the icon's left or top edge, as it must in the painted image.
        painter.drawPixmap(x, y, dialog.m_hIcon->StandardPixmap());
        painter.end();
        QCOMPARE(painted, expected);
    });
}

void AboutAndIconTest::paintingWhileNotMinimisedDrawsNoIcon()
{
    CQueltDlg dialog;
    RunModal(dialog, [&] {
        QWidget* window = WindowOf(dialog);
        QVERIFY(!dialog.IsMinimized());
        QImage painted(window->size(), QImage::Format_ARGB32_Premultiplied);
        painted.fill(Qt::transparent);
        window->render(&painted, QPoint(), QRegion(), QWidget::RenderFlags());
        // A window that is not minimised must paint nothing itself, neither icon nor background,
        // so the image stays as it was filled.
        QImage untouched(window->size(), QImage::Format_ARGB32_Premultiplied);
        untouched.fill(Qt::transparent);
        QCOMPARE(painted, untouched);
    });
}

QTEST_MAIN(AboutAndIconTest)
#include "about_and_icon_test.moc"
