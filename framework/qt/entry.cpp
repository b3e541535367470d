#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "framework/application.h"

int main(int argc, char* argv[])
{
    // Only the program's own name reaches the toolkit, so that no argument,
    // the toolkit's own options included, changes anything.
    static char fallbackName[] = "quelt";
    int toolkitArgumentCount = 1;
    char* toolkitArguments[] = {argc > 0 && argv[0] != nullptr ? argv[0] : fallbackName, nullptr};
    QApplication toolkit(toolkitArgumentCount, toolkitArguments);

    // The toolkit's own texts (an edit box's context menu) in Simplified
    // Chinese like the rest of the window, whatever the user's locale.
    QTranslator translator;
    if (translator.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QApplication::installTranslator(&translator);
    }

    Application* application = Application::Instance();
    if (application == nullptr) {
        return 1;
    }
    if (!application->InitInstance()) {
        return 0;
    }
    return QApplication::exec();
}
