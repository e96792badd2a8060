/*
 * Maps help topic numbers to anchors in one local HTML page and shows that page. helpTopicUrl
 * builds a file URL for the page in the current folder and adds the topic's anchor as the
 * fragment. showHelpTopic hands that URL to the desktop; when that fails, it turns the URL back
 * into a local path and puts the path, with the chapter taken from the same anchor, in a message.
 * Both go through anchorOf, so a topic without an anchor gives the page's top and names no
 * chapter.
 */
#include "shell/config/help.h"

#include <QUrl>

#include "platform/desktop.h"
#include "platform/paths.h"
#include "platform/text_codec.h"
#include "shell/config/messages.h"

namespace {

// Topics 0..29 index kLow and 40..50 index kHigh. Every other number, and the null entries 0 and
// 1, give null. Each anchor keeps its leading '#', which callers skip. Example: topic 5, the one
// the name dialog's Help button asks for, gives "#_Spoorbaanbeheer".
const char* anchorOf(int topic) {
    static const char* const kLow[] = {
        nullptr,                                      // 0 contents
        nullptr,                                      // 1
        "#_Booster_rechtstreeks_sturen",              // 2
        "#_Rechtstreeks_inlezen_terugmeldingen",      // 3
        "#_Inleiding_tekenen_modelspoorbanen",        // 4
        "#_Spoorbaanbeheer",                          // 5
        "#_Bouwstenen_invoegen",                      // 6
        "#_Bewerken_van_de_spoorbaan",                // 7
        "#_Blok",                                     // 8
        "#_Wissel,_sein_en",                          // 9
        "#_Traject_(dienstregeling)",                 // 10
        "#_Trajecten_aanmaken,_wijzigen",             // 11
        "#_Locomotief_en_traject",                    // 12
        "#_Tijd_en_tijdbasis",                        // 13
        "#_Inleiding_stuurpost",                      // 14
        "#_Treinbeheer",                              // 15
        "#_Commandopost",                             // 16
        "#_Loc_sturen",                               // 17
        "#_Traject_(dienstregeling)_toekennen",       // 18
        "#_Synchronisatie_treinsnelheid",             // 19
        "#_Rangeren,_koppelen_en",                    // 20
        "#_Programmeren_locs",                        // 21
        "#_Instellingen",                             // 22
        "#_Statusbalk_stuurpost",                     // 23
        "#_Positiebepaling_van_treinen",              // 24
        "#_Stappenprogramma",                         // 25
        "#_Wat_te_doen",                              // 26
        "#_Functiedecoders",                          // 27
        "#_Draaischijf",                              // 28
        "#_Wagonbeheer",                              // 29
    };
    static const char* const kHigh[] = {
        "#AutoSnelheidscorrectie", "#Curve", "#ForceRijden", "#Keerlus",  "#Lengtes", "#Modes",
        "#OpmerkingenBlok",        "#Schaal", "#Sectie",     "#Snelheidscorrectie", "#Tekenregels",
    };  // 40..50
    // These range checks keep both indexes inside their arrays; 30..39 and negative topics fall
    // through to null.
    if (topic >= 0 && topic <= 29) return kLow[topic];
    if (topic >= 40 && topic <= 50) return kHigh[topic - 40];
    return nullptr;
}

}  // namespace

// The whole current folder is used, however deep it lies.
std::string helpTopicUrl(int topic) {
    const std::string page = vestrel::resolvePath(vestrel::currentDirectory() + "/Vestrel_n.htm");
    // The path is read as local 8-bit text, and fromLocalFile makes it a file URL.
    QUrl url = QUrl::fromLocalFile(QString::fromLocal8Bit(page.c_str()));
    // setFragment takes the text without '#', so anchor + 1 skips it. Example: "#_Blok" becomes
    // fragment "_Blok", and the URL ends in "#_Blok".
    if (const char* anchor = anchorOf(topic)) url.setFragment(QString::fromLatin1(anchor + 1));
    return url.toString().toStdString();
}

// Without a browser nothing opens the page: the user is told where it lies, to open it elsewhere.
void showHelpTopic(int topic) {
    const std::string page = helpTopicUrl(topic);
    if (vestrel::openUrlWithDesktop(page)) return;
    // Parsed back, toLocalFile gives the path without the fragment, which the user can open by
    // hand.
    const QUrl url(QString::fromStdString(page));
    QString where = url.toLocalFile();
    if (const char* anchor = anchorOf(topic)) {
        // Example: "#_Wissel,_sein_en" loses its '#', then its underscores become spaces, giving "
        // Wissel, sein en"; trimmed drops the space left by the leading underscore.
        QString chapter = QString::fromLatin1(anchor + 1).replace('_', ' ').trimmed();
        where += QString(", hoofdstuk \"%1\"").arg(chapter);
    }
    // Mode 1 shows the message window; the text goes through toCp1252 because messages take 8-bit
    // Windows text.
    showDialogMessage(vestrel::toCp1252("Er is geen webbrowser om de help te tonen. Open de helppagina zelf: " + where), 1);
}
