// The yardstick for quelt's start-up: a bare Qt dialog with the converter
// window's font and size, and nothing else.
#include <QApplication>
#include <QDialog>
#include <QFontMetrics>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QDialog dialog;
    QFont font;
    font.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("Noto Sans CJK SC")});
    font.setPointSize(9);
    dialog.setFont(font);
    const QFontMetrics metrics(font);
    const int averageWidth =
        (metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 26 + 1) /
        2;
    dialog.setFixedSize((209 * averageWidth + 2) / 4, (97 * metrics.height() + 4) / 8);
    dialog.setWindowTitle(QStringLiteral("quelt"));
    return dialog.exec();
}
