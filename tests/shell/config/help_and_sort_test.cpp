// Help pages and the name sort.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDesktopServices>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QFile>
#include <QObject>
#include <QUrl>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "shell/config/help.h"
#include "shell/config/messages.h"
#include "shell/dialogs/untBoodschap.h"
#include "shell/dialogs/untInstellingen.h"
#include "shell/main/session.h"
#include "shell/model/app_state.h"
#include "shell/shell_test_support.h"
#include "shell/window/untSchema.h"
#include "shell/model/name_sort.h"
#include "test_support.h"

using testsupport::ScratchDir;

namespace {

class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened.append(url); }
};

std::string pageOf(const std::string& folder) { return QUrl::fromLocalFile(QString::fromStdString(folder + "/Vestrel_n.htm")).toString().toStdString(); }

TEST(Help, TopicOpensThePageInTheCurrentFolderAtItsAnchor) {
    ScratchDir dir;
    const std::string folder = vestrel::currentDirectory();
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler("file", &catcher, "open");
    showHelpTopic(16);
    showHelpTopic(30);
    QDesktopServices::unsetUrlHandler("file");
    ASSERT_EQ(catcher.opened.size(), 2);
    EXPECT_EQ(catcher.opened[0].toLocalFile().toStdString(), folder + "/Vestrel_n.htm");
    EXPECT_EQ(catcher.opened[0].fragment().toStdString(), "_Commandopost");
    EXPECT_FALSE(catcher.opened[1].hasFragment());  // 30 has no anchor: the top of the page
}

TEST(Help, AnchorsOfTheTopicTable) {
    ScratchDir dir;
    struct Row {
        int topic;
        const char* fragment;
    };
    for (const Row& r : {Row{2, "_Booster_rechtstreeks_sturen"}, Row{10, "_Traject_(dienstregeling)"},
                         Row{20, "_Rangeren,_koppelen_en"}, Row{29, "_Wagonbeheer"}, Row{40, "AutoSnelheidscorrectie"},
                         Row{50, "Tekenregels"}, Row{0, ""}, Row{1, ""}, Row{35, ""}, Row{39, ""}, Row{51, ""}}) {
        SCOPED_TRACE(r.topic);
        const QUrl url(QString::fromStdString(helpTopicUrl(r.topic)));
        EXPECT_EQ(url.fragment().toStdString(), r.fragment);
    }
}

// The whole folder counts, however long its name.
TEST(Help, DeepCurrentFolderIsKeptWhole) {
    ScratchDir dir;
    std::string deep = dir.path();
    while (deep.size() < 180) deep += "/een_diepe_map_voor_de_hulp";
    std::filesystem::create_directories(deep);
    std::filesystem::current_path(deep);
    ASSERT_GT(vestrel::currentDirectory().size(), 99u);
    EXPECT_EQ(helpTopicUrl(30), pageOf(vestrel::currentDirectory()));
    EXPECT_EQ(QUrl(QString::fromStdString(helpTopicUrl(30))).toLocalFile().toStdString(),
              vestrel::currentDirectory() + "/Vestrel_n.htm");
}

// The text of the page's section at that anchor, its tags left out: up to the next heading.
QString sectionText(const QString& html, const QString& anchor) {
    const QString mark = "name=\"" + anchor + "\"></a>";
    const qsizetype at = html.indexOf(mark);
    if (at < 0) return {};
    qsizetype end = html.indexOf("<h2", at);
    if (end < 0) end = html.indexOf("</body>", at);
    QString text = html.mid(at + mark.size(), end - at - mark.size());
    text.remove(QRegularExpression("<[^>]*>"));
    return text.simplified();
}

QString shippedPage() {
    const auto shipped = std::filesystem::path(VESTREL_FIXTURES) / "../../data/Vestrel_n.htm";
    QFile page(QString::fromStdString(shipped.string()));
    return page.open(QIODevice::ReadOnly) ? QString::fromUtf8(page.readAll()) : QString();
}

// Every anchor of the topic table leads to a section of its own with a text under its heading.
TEST(Help, ThePageWeShipHasATextAtEveryAnchor) {
    const QString html = shippedPage();
    ASSERT_FALSE(html.isEmpty());
    for (int topic = 0; topic <= 60; ++topic) {
        const QUrl url(QString::fromStdString(helpTopicUrl(topic)));
        if (!url.hasFragment()) continue;
        EXPECT_GE(sectionText(html, url.fragment()).size(), 100) << topic << " " << url.fragment().toStdString();
    }
}

// What the user reaches with F1, "Inhoud", the control-post panel and the Help button of every window, in
// the editor and in a session: each opens the page, at a section that says what the window does and how
// to work it.
TEST(Help, EveryHelpTheProgramOpensHasItsText) {
    const QString html = shippedPage();
    ASSERT_FALSE(html.isEmpty());
    RunningProgram program;
    program.start();
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler("file", &catcher, "open");
    std::vector<std::string> sources;
    auto open = [&](const std::string& source, const std::function<void()>& action) {
        const qsizetype before = catcher.opened.size();
        action();
        for (qsizetype i = before; i < catcher.opened.size(); ++i) sources.push_back(source);
        EXPECT_EQ(catcher.opened.size(), before + 1) << source;
    };
    for (const bool session : {false, true}) {
        if (session) toggleControlPostSession(13);
        ASSERT_EQ(sessionRunning(), session);
        const std::string mode = session ? " in a session" : "";
        open("F1" + mode, [] { frmSchema->mnuHulp->trigger(); });
        open("Inhoud" + mode, [] { frmSchema->mnuInhoud->trigger(); });
        for (QWidget* form : QApplication::topLevelWidgets())
            if (auto* help = form->findChild<QPushButton*>("btnHelp", Qt::FindDirectChildrenOnly))
                open(form->objectName().toStdString() + mode, [help] { help->click(); });
    }
    QDesktopServices::unsetUrlHandler("file");
    ASSERT_EQ(catcher.opened.size(), static_cast<qsizetype>(sources.size()));
    ASSERT_GE(sources.size(), 30u);
    for (size_t i = 0; i < sources.size(); ++i) {
        const QUrl& url = catcher.opened[static_cast<qsizetype>(i)];
        EXPECT_EQ(url.toLocalFile().toStdString(), vestrel::currentDirectory() + "/Vestrel_n.htm") << sources[i];
        if (url.hasFragment()) {
            EXPECT_GE(sectionText(html, url.fragment()).size(), 300) << sources[i] << " " << url.fragment().toStdString();
        }
    }
}

// F1 is the key of the main window's "Huulp": it opens the help where the main window has the keyboard,
// at drawing or, in a session, at the control post; a window of its own answers with its "Help" button.
TEST(Help, F1OpensTheHelpFromTheMainWindowOnly) {
    RunningProgram program;
    program.start();
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler("file", &catcher, "open");
    auto pressF1In = [&](QWidget* window) {
        window->show();
        window->activateWindow();
        processUntil([window] { return QApplication::activeWindow() == window; });
        catcher.opened.clear();
        QTest::keyClick(window, Qt::Key_F1);
        return catcher.opened.isEmpty() ? std::string("nothing") : catcher.opened[0].fragment().toStdString();
    };
    EXPECT_EQ(pressF1In(frmSchema), "_Bouwstenen_invoegen");
    EXPECT_EQ(pressF1In(frmInstellingen), "nothing");
    frmInstellingen->close();
    toggleControlPostSession(13);
    ASSERT_TRUE(sessionRunning());
    EXPECT_EQ(pressF1In(frmSchema), "_Commandopost");
    QDesktopServices::unsetUrlHandler("file");
}

// Where no browser opens the page, the program names it, with the chapter, in its message window.
TEST(Help, WithoutABrowserTheMessageNamesThePage) {
    RunningProgram program;
    program.start();
    testsupport::FakeBrowsers browsers;  // none: no browser of the machine either
    showDialogMessage("", 3);
    // The offscreen platform has no browser to open a page with: the desktop answers as it does then.
    frmSchema->mnuHulp->trigger();
    EXPECT_TRUE(frmBoodschap->isVisible());
    const std::string text = lastDialogMessage();
    EXPECT_NE(text.find("geen webbrowser"), std::string::npos) << text;
    EXPECT_NE(text.find(vestrel::currentDirectory() + "/Vestrel_n.htm"), std::string::npos) << text;
    EXPECT_NE(text.find("Bouwstenen invoegen"), std::string::npos) << text;
}

// Where the desktop opens nothing (the offscreen platform) but the system names a browser, the page
// opens in it, at its anchor: $BROWSER's commands in turn ("%s" standing for the page), then
// x-www-browser on the PATH.
TEST(Help, WithoutADesktopOpenerTheBrowserTheSystemNamesOpensThePage) {
    RunningProgram program;
    program.start();
    const std::string page = pageOf(vestrel::currentDirectory()) + "#_Bouwstenen_invoegen";
    struct Row {
        const char* what;
        const char* browsers;  // fake browsers in the PATH's folder, by name, separated by blanks
        const char* named;     // $BROWSER ("" unset), "@" standing for the folder
        std::string opened;
    };
    const Row rows[] = {
        {"x-www-browser on the PATH", "x-www-browser", "", "x-www-browser " + page},
        {"$BROWSER before x-www-browser", "firefox x-www-browser", "firefox", "firefox " + page},
        {"$BROWSER's second command, with its place for the page", "lynx", "geenbrowser:@/lynx --page %s -x",
         "lynx --page " + page + " -x"},
        {"$BROWSER the path of a program with a blank in its name", "My Browser", "@/My Browser", "My Browser " + page},
        {"$BROWSER with empty commands and a place for the page alone", "x-www-browser", "::%s: :", "x-www-browser " + page},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        testsupport::FakeBrowsers browsers;
        std::string folder;
        std::istringstream names(r.browsers);
        for (std::string name; names >> name;) {
            const std::string made = browsers.add(name);
            folder = made.substr(0, made.rfind('/'));
        }
        std::string named = r.named;
        if (const size_t at = named.find('@'); at != std::string::npos) named.replace(at, 1, folder);
        if (!named.empty()) browsers.nameBrowser(named);
        showDialogMessage("", 3);
        frmSchema->mnuHulp->trigger();
        EXPECT_EQ(browsers.opened(), r.opened);
        EXPECT_EQ(lastDialogMessage(), "");
    }
}

std::vector<std::string> sorted(std::vector<const char*> names, char terminator = '\0', int n = -1) {
    sortNames(names.data(), n < 0 ? static_cast<int>(names.size()) : n, terminator);
    return {names.begin(), names.end()};
}

TEST(SortNames, Alphabetical) {
    EXPECT_EQ(sorted({"Zuid", "Noord", "Oost", "Noordoost"}),
              (std::vector<std::string>{"Noord", "Noordoost", "Oost", "Zuid"}));
    // Signed bytes: a character above 127 sorts before the letters.
    EXPECT_EQ(sorted({"b", "\xE9t", "a"}), (std::vector<std::string>{"\xE9t", "a", "b"}));
}

// Equal names keep their order (a swapping selection sort would turn the two X's around).
TEST(SortNames, EqualNamesKeepTheirOrder) {
    const char* x1 = "Traject X";
    const char* x2 = "Traject X";
    std::vector<const char*> names = {x1, x2, "Aanloop"};
    sortNames(names.data(), 3, '\0');
    EXPECT_STREQ(names[0], "Aanloop");
    EXPECT_EQ(names[1], x1);
    EXPECT_EQ(names[2], x2);
}

TEST(SortNames, OnlyTheFirstThirtyCharactersCount) {
    const std::string stem(30, 'm');
    const std::string late = stem + "z", early = stem + "a";
    std::vector<const char*> names = {late.c_str(), "zz", early.c_str()};
    sortNames(names.data(), 3, '\0');
    EXPECT_EQ(names[0], late.c_str());  // equal within 30 characters: kept in order
    EXPECT_EQ(names[1], early.c_str());
    EXPECT_STREQ(names[2], "zz");
}

TEST(SortNames, StopsAtTheTerminator) {
    const char* a = "abc|z";
    const char* b = "abc|a";
    std::vector<const char*> names = {a, b};
    sortNames(names.data(), 2, '|');
    EXPECT_EQ(names[0], a);
    sortNames(names.data(), 2, '\0');
    EXPECT_EQ(names[0], b);
}

TEST(SortNames, AtMostTwoHundredNames) {
    std::vector<std::string> store;
    for (int i = 0; i < 200; ++i) store.push_back("n" + std::to_string(1000 - i));
    store.push_back("a");
    std::vector<const char*> names;
    for (const auto& s : store) names.push_back(s.c_str());
    sortNames(names.data(), 250, '\0');
    EXPECT_STREQ(names[0], "n1000");
    EXPECT_STREQ(names[1], "n801");
    EXPECT_STREQ(names[199], "n999");
    EXPECT_STREQ(names[200], "a");  // beyond the 200th: untouched
}

}  // namespace

#include "help_and_sort_test.moc"
