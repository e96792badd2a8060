// Printing the main window: where the image lands on the page, and a print into a PDF file through the
// program's printer.
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <filesystem>
#include <string>

#include "shell/config/messages.h"
#include "shell/dialogs/untAfdrukken.h"
#include "shell/model/print_placement.h"
#include "shell/shell_test_support.h"
#include "shell/window/window_print.h"

namespace {

// One row of the placement table: a label printed when a check fails, the scaling mode, the page
// size in printer dots, and the rectangle the page should get.
struct PlacementCase {
    const char* what;
    int scaling, pageWidth, pageHeight;
    PrintPlacement expected;
};

TEST(PrintPlacement, ProportionalOrFittedInBothOrientations) {
    // An 800 x 600 window at 96 dpi on a 600 dpi printer.
    const PlacementCase cases[] = {
        {"proportional, portrait", kPrintProportional, 4800, 6600, {0, 0, 5000, 3750}},
        {"proportional, landscape", kPrintProportional, 6600, 4800, {0, 0, 5000, 3750}},
        {"fitted, portrait: the width decides", kPrintFitted, 4800, 6600, {0, 0, 4800, 3600}},
        {"fitted, landscape: the height decides", kPrintFitted, 6600, 4800, {0, 0, 6400, 4800}},
    };
    for (const PlacementCase& c : cases) {
        const PrintPlacement p = printPlacement(800, 600, 96, 600, c.pageWidth, c.pageHeight, c.scaling);
        EXPECT_EQ(p.x, c.expected.x) << c.what;
        EXPECT_EQ(p.y, c.expected.y) << c.what;
        EXPECT_EQ(p.width, c.expected.width) << c.what;
        EXPECT_EQ(p.height, c.expected.height) << c.what;
    }
}

// gPrintScale and the program's printer are program-wide, so each test first resets the scaling to
// proportional and the printer to PDF output in portrait.
class Printing : public ::testing::Test {
protected:
    void SetUp() override {
        program.start();
        gPrintScale = kPrintProportional;
        programPrinter().setOutputFormat(QPrinter::PdfFormat);
        programPrinter().setPageOrientation(QPageLayout::Portrait);
    }
    // The output name is cleared after each test; a printer with no output name is what the
    // no-printer tests below start from.
    void TearDown() override { programPrinter().setOutputFileName(QString()); }
    RunningProgram program;
};

// The first page's media box, as the PDF writer puts it.
std::string mediaBox(const std::string& path) {
    const std::vector<uint8_t> b = testsupport::readBytes(path);
    const std::string s(b.begin(), b.end());
    const size_t at = s.find("/MediaBox");
    // Returns the text from the first "/MediaBox" through its closing bracket, or an empty string
    // when there is none. An empty result makes the sscanf checks below fail and print the box.
    return at == std::string::npos ? std::string() : s.substr(at, s.find(']', at) - at + 1);
}

TEST_F(Printing, OkPrintsTheWindowOnALandscapePage) {
    const std::string pdf = testsupport::artefactPath("main_window_print.pdf");
    // The old file is removed so that the existence check proves this run wrote it.
    std::filesystem::remove(pdf);
    programPrinter().setOutputFileName(QString::fromStdString(pdf));
    frmAfdrukken->show();
    frmAfdrukken->radLandscape->click();
    frmAfdrukken->radbtnAangepast->click();
    frmAfdrukken->btnOK->click();
    EXPECT_FALSE(frmAfdrukken->isVisible());
    EXPECT_EQ(programPrinter().pageLayout().orientation(), QPageLayout::Landscape);
    ASSERT_TRUE(std::filesystem::exists(pdf));
    EXPECT_GT(std::filesystem::file_size(pdf), 1000u);
    // A4 on its side: wider than high.
    const std::string box = mediaBox(pdf);
    double x0 = 0, y0 = 0, w = 0, h = 0;
    // The third and fourth numbers are read as the page's width and height.
    ASSERT_EQ(std::sscanf(box.c_str(), "/MediaBox [%lf %lf %lf %lf]", &x0, &y0, &w, &h), 4) << box;
    EXPECT_GT(w, h) << box;
}

// Cancelling does not undo the scaling choice: the click has already set gPrintScale, and show()
// checks the radio button from it.
TEST_F(Printing, FittedScalingStaysAfterCancelling) {
    frmAfdrukken->show();
    EXPECT_TRUE(frmAfdrukken->radbtnProportioneel->isChecked());
    frmAfdrukken->radbtnAangepast->click();
    frmAfdrukken->btnAnnuleren->click();
    EXPECT_EQ(gPrintScale, kPrintFitted);
    frmAfdrukken->show();
    EXPECT_TRUE(frmAfdrukken->radbtnAangepast->isChecked());
}

// The orientation radio buttons are not a setting of their own. After Cancel, the clicked button
// stays checked until the next show(), which takes the orientation from the printer again.
TEST_F(Printing, TheDialogOpensWithThePrintersOrientation) {
    frmAfdrukken->show();
    frmAfdrukken->radLandscape->click();
    frmAfdrukken->btnAnnuleren->click();
    EXPECT_TRUE(frmAfdrukken->radLandscape->isChecked());
    frmAfdrukken->show();
    EXPECT_TRUE(frmAfdrukken->radPortrait->isChecked());
    frmAfdrukken->close();
    programPrinter().setPageOrientation(QPageLayout::Landscape);
    frmAfdrukken->show();
    EXPECT_TRUE(frmAfdrukken->radLandscape->isChecked());
}

// The pages of a PDF file as its writer lists them (the page objects, not the page tree).
int pdfPageCount(const std::string& path) {
    const std::vector<uint8_t> b = testsupport::readBytes(path);
    const std::string s(b.begin(), b.end());
    int pages = 0;
    // Each "/Type /Page" is counted unless the character after its 11 characters is 's', which
    // leaves out "/Type /Pages" of the page tree. A match at the very end of the file still
    // counts.
    for (size_t at = s.find("/Type /Page"); at != std::string::npos; at = s.find("/Type /Page", at + 1))
        if (at + 11 >= s.size() || s[at + 11] != 's') ++pages;
    return pages;
}

// Answers the file dialog that comes up with that file name, or cancels it for an empty name.
void nameFileWhenAsked(const std::string& path) {
    // Handles the next modal widget: anything that is not a file dialog, or any widget when the
    // name is empty, is closed unanswered.
    whenModal([path](QWidget* modal) {
        auto* chooser = qobject_cast<QFileDialog*>(modal);
        if (!chooser || path.empty()) {
            modal->close();
            return;
        }
        chooser->selectFile(QString::fromStdString(path));
        // QDialog::accept is called, which is public there; being virtual, it still runs the file
        // dialog's own accept.
        static_cast<QDialog*>(chooser)->accept();
    });
}

TEST_F(Printing, WithoutAPrinterThePageGoesToAPdfFileTheUserNames) {
    programPrinter().setOutputFileName(QString());  // as Qt leaves it when the system has no printer
    // The last message is emptied first, so the check for "" after printing proves that no message
    // came up.
    showDialogMessage("", 3);
    const std::string pdf = testsupport::artefactPath("main_window_no_printer.pdf");
    std::filesystem::remove(pdf);
    nameFileWhenAsked(pdf);
    frmAfdrukken->show();
    frmAfdrukken->radLandscape->click();
    frmAfdrukken->radbtnAangepast->click();
    frmAfdrukken->btnOK->click();
    EXPECT_EQ(lastDialogMessage(), "");
    ASSERT_TRUE(std::filesystem::exists(pdf));
    EXPECT_EQ(pdfPageCount(pdf), 1);
    const std::string box = mediaBox(pdf);
    double x0 = 0, y0 = 0, w = 0, h = 0;
    ASSERT_EQ(std::sscanf(box.c_str(), "/MediaBox [%lf %lf %lf %lf]", &x0, &y0, &w, &h), 4) << box;
    EXPECT_GT(w, h) << box;  // the orientation chosen
    // The chosen file name is not kept on the printer, so the next print asks for a name again.
    EXPECT_TRUE(programPrinter().outputFileName().isEmpty());  // the next print asks again
}

// Cancelling the file dialog prints nothing and says nothing: it was the user's choice, not a fault.
TEST_F(Printing, CancellingThePdfFileWritesNothingAndSaysNothing) {
    programPrinter().setOutputFileName(QString());
    // A message is set beforehand; finding it unchanged afterwards shows that cancelling raised no
    // message of its own.
    showDialogMessage("vooraf", 3);
    nameFileWhenAsked("");
    frmAfdrukken->show();
    frmAfdrukken->btnOK->click();
    EXPECT_EQ(lastDialogMessage(), "vooraf");
    for (const auto& entry : std::filesystem::directory_iterator(program.dir.path()))
        EXPECT_NE(entry.path().extension(), ".pdf") << entry.path();
}

// A name typed without an extension is written with ".pdf" added, and no file appears under the
// bare name.
TEST_F(Printing, ANameWithoutAnExtensionGetsPdf) {
    programPrinter().setOutputFileName(QString());
    const std::string stem = testsupport::artefactPath("main_window_typed_name");
    std::filesystem::remove(stem);
    std::filesystem::remove(stem + ".pdf");
    nameFileWhenAsked(stem);
    frmAfdrukken->show();
    frmAfdrukken->btnOK->click();
    EXPECT_TRUE(std::filesystem::exists(stem + ".pdf"));
    EXPECT_FALSE(std::filesystem::exists(stem));
}

TEST_F(Printing, APrinterThatCannotStartIsReported) {
    // A file in a folder that does not exist keeps the PDF printer from starting, which must raise
    // kPrinterFailedMessage.
    programPrinter().setOutputFileName("/nonexistent-folder/print.pdf");
    frmAfdrukken->show();
    frmAfdrukken->btnOK->click();
    EXPECT_EQ(lastDialogMessage(), kPrinterFailedMessage);
}

}  // namespace
