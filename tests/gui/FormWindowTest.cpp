// Forms shown through the front end: windows, widgets at their twip places, stacking order,
// containers, and model changes showing at once.
#include "GuiTest.h"
#include "TestForms.h"

#include "gui/QtFrontEnd.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTreeView>

#include <cstdlib>
#include <filesystem>

using namespace platform;
using gui::WidgetOf;
using gui::WindowOf;

namespace guitest {
namespace {

// Adds nothing to GuiTest, so each test gets its own program folder in `temp`, the real clock and
// the installed Qt front end, all dropped again in TearDown.
class FormWindowTest : public GuiTest {};

// The window only comes into being on Show, not on Load. Its pixel size is the client size in
// twips divided by 15.
TEST_F(FormWindowTest, show_newForm_opensFixedWindowOfClientSizeAndCaption) {
    SampleForm form;
    form.Load();
    EXPECT_EQ(WindowOf(form), nullptr); // no window before the first show
    form.Show();
    QWidget* window = WindowOf(form);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isWindow());
    EXPECT_EQ(window->size(), QSize(400, 300)); // 6000 x 4500 twips
    // Equal minimum and maximum sizes are how a fixed window shows. SampleForm is fixed without
    // any call to SetFixedSize.
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_EQ(window->windowTitle(), QString("Sample window"));
    // The form's back colour reaches the window through the palette's Window role.
    EXPECT_EQ(window->palette().color(QPalette::Window), QColor(255, 255, 255));
}

// There are two cases: a fixed frame has no minimise button and cannot be resized, and a sizable
// one has both. Either way the size stays 400 x 300, there is never a maximise button and there is
// always a close button.
TEST_F(FormWindowTest, windowFrame_fixedOrSizable_buttonsAndSize) {
    struct Case {
        bool fixed;
        bool resizable;
        bool minimise;
    };
    for (const Case c : {Case{true, false, false}, Case{false, true, true}}) {
        // Only `fixed` is traced, which is enough to tell the two cases apart.
        SCOPED_TRACE(c.fixed);
        SampleForm form;
        form.SetFixedSize(c.fixed);
        form.Load();
        form.Show();
        QWidget* window = WindowOf(form);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->size(), QSize(400, 300));
        // A sizable window is one whose minimum and maximum sizes differ.
        EXPECT_EQ(window->minimumSize() != window->maximumSize(), c.resizable);
        const Qt::WindowFlags flags = window->windowFlags();
        EXPECT_EQ(flags.testFlag(Qt::WindowMinimizeButtonHint), c.minimise);
        EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
        EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    }
}

// After the user resizes a sizable window, later model changes must not push the form's own client
// size back onto it or place the controls again.
TEST_F(FormWindowTest, sizableWindow_resizedByUser_controlsStayAndSizeStands) {
    SampleForm form;
    form.SetFixedSize(false);
    form.Load();
    form.Show();
    QWidget* window = WindowOf(form);
    ASSERT_NE(window, nullptr);
    // Taken before the resize, so the comparison shows that the controls did not move with the
    // window.
    const QRect name = WidgetOf(form.name)->geometry();
    window->resize(520, 200);
    form.SetCaption("Renamed"); // any change of the form afterwards
    form.title.SetCaption("Changed");
    EXPECT_EQ(window->size(), QSize(520, 200));
    EXPECT_EQ(WidgetOf(form.name)->geometry(), name);
}

// The label's place is given in twips each round, so every case starts from the same geometry
// whatever the last one left.
TEST_F(FormWindowTest, label_captionLongerThanLabel_oneLineElidedWithTipOrWrappedByHeight) {
    SampleForm form;
    form.Load();
    form.Show();
    const std::string status =
        "Shenandoah by Traditional has been downloaded to your iPod's Notes folder.";
    struct Case {
        std::string caption;
        int heightTwips;
        bool wraps;
        bool elided; // else shown whole, without a tip
    };
    const Case cases[] = {
        {status, 300, false, true},
        {status, 900, true, false},
        {"Done.", 300, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption + " " + std::to_string(c.heightTwips));
        // In pixels this is (10, 20, 100 x height/15). At 300 twips the label is 20 pixels high,
        // one line, so the long status is elided. At 900 twips it is 60 pixels, enough to wrap the
        // status whole.
        form.title.Move(150, 300, 1500, c.heightTwips);
        form.title.SetCaption(c.caption);
        auto* title = qobject_cast<QLabel*>(WidgetOf(form.title));
        ASSERT_NE(title, nullptr);
        // The label keeps its own width: a long caption never runs under its neighbours.
        EXPECT_EQ(title->geometry(), QRect(10, 20, 100, c.heightTwips / 15));
        EXPECT_EQ(title->wordWrap(), c.wraps);
        const QString caption = QString::fromStdString(c.caption);
        if (c.elided) {
            // What fits, then an ellipsis; the whole caption is the label's tip.
            EXPECT_TRUE(title->text().endsWith(QChar(0x2026))) << title->text().toStdString();
            // chopped(1) drops the ellipsis, and what is left must be the start of the caption.
            EXPECT_TRUE(caption.startsWith(title->text().chopped(1)));
            // The elided text must fit inside the label's contents width, so no character is cut
            // at the edge.
            EXPECT_LE(title->fontMetrics().horizontalAdvance(title->text()),
                      title->contentsRect().width());
            EXPECT_EQ(title->toolTip(), caption);
        } else {
            EXPECT_EQ(title->text(), caption);
            EXPECT_TRUE(title->toolTip().isEmpty());
        }
    }
}

// Only a centred label widens, and it widens evenly to both sides. A caption that fits, or any
// left-aligned caption, leaves the place as it is.
TEST_F(FormWindowTest, label_centredCaptionWiderThanPlace_growsAroundItsCentreToShowAllOfIt) {
    SampleForm form;
    form.Load();
    form.Show();
    auto* title = qobject_cast<QLabel*>(WidgetOf(form.title));
    ASSERT_NE(title, nullptr);
    struct Case {
        const char* caption;
        bool bold;
        LabelAlignment alignment;
        bool grows; // else the label keeps its place
    };
    // The place: 570 twips wide (38 pixels), one line high, centred at x 48; Arial 9, as the
    // tabs of the main window.
    const QRect place(29, 20, 38, 17);
    // The size is set once before the loop; bold and alignment change each round.
    form.title.SetFontSize(9);
    const Case cases[] = {
        {"Search", true, LabelAlignment::Center, true},
        {"Songs on iPod", false, LabelAlignment::Center, true},
        {"Go", true, LabelAlignment::Center, false},
        {"Search", true, LabelAlignment::Left, false}, // clipped at its width
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        // 435/15 = 29, 300/15 = 20, 570/15 = 38 and 255/15 = 17, which is the `place` rectangle.
        // Moving it again every round undoes the growth of the round before.
        form.title.Move(435, 300, 570, 255);
        form.title.SetAlignment(c.alignment);
        form.title.SetFontBold(c.bold);
        form.title.SetCaption(c.caption);
        const QRect drawn = title->geometry();
        const int textWidth = title->fontMetrics().horizontalAdvance(title->text());
        if (c.grows) {
            EXPECT_GT(drawn.width(), place.width());
            EXPECT_LE(textWidth, title->contentsRect().width());
            // Growth around the centre is checked to within one pixel of rounding. The top and the
            // height never change.
            EXPECT_LE(std::abs(drawn.center().x() - place.center().x()), 1);
            EXPECT_EQ(drawn.top(), place.top());
            EXPECT_EQ(drawn.height(), place.height());
        } else {
            EXPECT_EQ(drawn, place);
        }
        EXPECT_FALSE(title->wordWrap());
        EXPECT_EQ(title->alignment() & Qt::AlignHorizontal_Mask,
                  c.alignment == LabelAlignment::Center ? Qt::AlignHCenter : Qt::AlignLeft);
    }

    // A caption that becomes shorter gives the place back.
    form.title.SetAlignment(LabelAlignment::Center);
    // The label first grows for the long caption. Then "Go", which fits in 38 pixels, must bring
    // it back to its exact place.
    form.title.SetCaption("Songs on iPod");
    form.title.SetCaption("Go");
    EXPECT_EQ(title->geometry(), place);
}

// A panel with a status line and a picture, and two panels over the same place in front of
// it: one without a back colour of its own (it takes the form's), one with its own colour
// holding a picture without one (it takes the panel's).
class StackedPanelsForm : public Form {
public:
    // Picture boxes here act as panels, and the others are put into them through SetContainer.
    explicit StackedPanelsForm(const std::string& picture) : Form("StackedPanelsForm") {
        // 3000 twips / 15 = 200 pixels each way.
        SetClientSize(3000, 3000); // 200 x 200 pixels
        SetBackColor(0xFFFFFF);
        // All three panels get the same place, so they lie exactly over each other.
        for (Control* panel : {static_cast<Control*>(&back), static_cast<Control*>(&plainFront),
                               static_cast<Control*>(&colouredFront)}) {
            panel->Move(150, 150, 2700, 2700); // 10 .. 190 pixels
        }
        // At 2400/15 = 160 pixels down in a panel that starts at 10, the status line lies at
        // window y 170, the value `statusTop` uses.
        status.SetContainer(&back);
        status.Move(0, 2400, 2700, 255);
        status.SetCaption("Status line of the panel behind");
        logo.SetContainer(&back);
        // At 2250/15 = 150 and 1800/15 = 120, the logo sits at window (160, 130), 30 x 30 pixels.
        logo.Move(2250, 1800, 450, 450);
        logo.SetPicture(picture);
        colouredFront.SetBackColor(0xE7F8FF);
        icon.SetContainer(&colouredFront);
        // The icon is 900/15 = 60 pixels square at the coloured panel's top left, which is window
        // (10, 10).
        icon.Move(0, 0, 900, 900);
        icon.SetPicture(picture);
        // Called in this order, colouredFront ends frontmost, plainFront lies under it, and `back`
        // lies behind both.
        BringToFront(plainFront);
        BringToFront(colouredFront);
    }
    // Members are built in this order before the constructor body runs, so `back` is the first
    // panel and the others lie in front of it until moved.
    PictureBox back{*this, "back"};
    Label status{*this, "status"};
    PictureBox logo{*this, "logo"};
    PictureBox plainFront{*this, "plainFront"};
    PictureBox colouredFront{*this, "colouredFront"};
    PictureBox icon{*this, "icon"};
};

TEST_F(FormWindowTest, panelInFront_drawnWithItsBackColour_hidesWhatLiesBehindIt) {
    // A picture of 20 x 20 pixels, transparent but for a black square in its middle.
    QImage image(20, 20, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // This blackens pixels 8 to 11 in both directions, a 4 x 4 square. The rest stays fully
    // transparent.
    for (int y = 8; y < 12; ++y) {
        for (int x = 8; x < 12; ++x) {
            image.setPixelColor(x, y, Qt::black);
        }
    }
    // `temp` is also the program's folder (see GuiTest::SetUp), so the file is found there.
    const auto picture = (temp / "logo.png").string();
    ASSERT_TRUE(image.save(QString::fromStdString(picture)));
    StackedPanelsForm form(picture);
    form.Load();
    form.Show();
    QWidget* window = WindowOf(form);
    ASSERT_NE(window, nullptr);

    // Pixels of the window's area (x0..x1, y0..y1) that differ from the colour.
    auto others = [&](const QColor& colour, int x0, int x1, int y0, int y1) {
        const QImage drawn = window->grab().toImage();
        int n = 0;
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                n += drawn.pixelColor(x, y) != colour ? 1 : 0;
            }
        }
        return n;
    };
    const QColor white(255, 255, 255);
    const QColor tabBar(0xE7, 0xF8, 0xFF);
    // Where the status line and the logo of the panel behind lie.
    const int statusTop = 10 + 160;
    const int logoLeft = 10 + 150;
    const int logoTop = 10 + 120;

    // Only the panel behind: its status line and its picture show.
    form.plainFront.SetVisible(false);
    form.colouredFront.SetVisible(false);
    // The status line is 255/15 = 17 pixels high, from statusTop to statusTop + 16. A non-zero
    // count means its text is drawn.
    EXPECT_GT(others(white, 10, 150, statusTop, statusTop + 16), 0);
    // The logo covers 30 pixels from its corner, up to +29.
    EXPECT_GT(others(white, logoLeft, logoLeft + 29, logoTop, logoTop + 29), 0);

    // The plain panel in front hides them with the form's colour.
    form.plainFront.SetVisible(true);
    // The whole panel area, window pixels 10 to 189, must be plain white once the panel without a
    // colour of its own is in front.
    EXPECT_EQ(others(white, 10, 189, 10, 189), 0);

    // The coloured panel in front: its own colour, around its picture too.
    form.colouredFront.SetVisible(true);
    // 0xE7F8FF is read as red E7, green F8 and blue FF, matching `tabBar`.
    EXPECT_EQ(others(tabBar, 10, 150, statusTop, statusTop + 16), 0);
    EXPECT_EQ(others(tabBar, logoLeft, logoLeft + 29, logoTop, logoTop + 29), 0);
    // The region starts at x 40, right of the 20-pixel picture that is drawn at window x 10 to 29.
    EXPECT_EQ(others(tabBar, 10 + 30, 189, 10, 189 - 40), 0); // right of the icon
    // The picture's transparent corner, pixels 0 to 7, shows the panel colour instead of the
    // form's white.
    EXPECT_EQ(others(tabBar, 10, 10 + 7, 10, 10 + 7), 0);     // the icon's transparent part
    // The black square, picture pixels 8 to 11, lands at window 18 to 21.
    EXPECT_EQ(others(Qt::black, 10 + 8, 10 + 11, 10 + 8, 10 + 11), 0); // its black square
}

// Each expected rectangle is the control's twips divided by 15. Its widget class follows from the
// control's kind.
TEST_F(FormWindowTest, show_controls_standAtTwipPlacesAsTheirWidgets) {
    SampleForm form;
    form.Load();
    form.Show();
    struct Case {
        const Control* control;
        QRect pixels; // twips / 15, relative to the container
        const char* widgetClass;
    };
    const std::vector<Case> cases = {
        {&form.title, {10, 20, 100, 20}, "QLabel"},
        {&form.name, {120, 20, 150, 21}, "QLineEdit"},
        {&form.notes, {280, 20, 110, 60}, "QPlainTextEdit"},
        {&form.option, {10, 50, 200, 20}, "QCheckBox"},
        {&form.songs, {10, 80, 250, 100}, "QTreeView"},
        {&form.panel, {270, 90, 120, 100}, "QLabel"}, // a frame without caption
        {&form.inner, {10, 20, 80, 20}, "QLabel"},
        {&form.artist, {10, 190, 150, 21}, "QComboBox"},
        {&form.go, {170, 190, 70, 23}, "QPushButton"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control->Name());
        QWidget* widget = WidgetOf(*c.control);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->geometry(), c.pixels);
        // On failure, the message names the widget class that was actually used.
        EXPECT_TRUE(widget->inherits(c.widgetClass)) << widget->metaObject()->className();
    }
    // `ticker` gets no widget at all.
    EXPECT_EQ(WidgetOf(form.ticker), nullptr);
    // `inner` is placed relative to the panel it belongs to, so its (10, 20) lies inside the
    // panel's widget.
    EXPECT_EQ(WidgetOf(form.inner)->parentWidget(), WidgetOf(form.panel));
    EXPECT_EQ(WidgetOf(form.title)->parentWidget(), WindowOf(form));
    // A control shown as hidden still gets a widget; the widget is just not visible.
    EXPECT_FALSE(WidgetOf(form.hiddenBox)->isVisible());
    EXPECT_TRUE(WidgetOf(form.title)->isVisible());
}

// Two labels over the same place: the later one lies in front until the other is brought
// to the front.
class OverlapForm : public Form {
public:
    // `back` covers pixels 0 to 100 and `front` covers 50 to 150, so they overlap from 50 to 100.
    OverlapForm() : Form("OverlapForm") {
        back.Move(0, 0, 1500, 1500);
        front.Move(750, 750, 1500, 1500);
    }
    // `front` is declared after `back`, so it starts in front.
    Label back{*this, "back"};
    Label front{*this, "front"};
};

TEST_F(FormWindowTest, stacking_laterControl_liesInFrontUntilBroughtForward) {
    OverlapForm form;
    form.Load();
    form.Show();
    QWidget* window = WindowOf(form);
    const QPoint overlap(75, 75);
    // childAt returns the topmost child at the point, which shows the stacking order.
    EXPECT_EQ(window->childAt(overlap), WidgetOf(form.front));
    form.BringToFront(form.back);
    EXPECT_EQ(window->childAt(overlap), WidgetOf(form.back));
}

TEST_F(FormWindowTest, modelChange_shownForm_updatesWidgetAtOnce) {
    SampleForm form;
    form.Load();
    form.Show();
    auto* title = qobject_cast<QLabel*>(WidgetOf(form.title));
    auto* name = qobject_cast<QLineEdit*>(WidgetOf(form.name));
    auto* notes = qobject_cast<QPlainTextEdit*>(WidgetOf(form.notes));
    auto* option = qobject_cast<QCheckBox*>(WidgetOf(form.option));
    auto* artist = qobject_cast<QComboBox*>(WidgetOf(form.artist));
    auto* songs = qobject_cast<QTreeView*>(WidgetOf(form.songs));
    ASSERT_TRUE(title && name && notes && option && artist && songs);

    form.title.SetCaption("Renamed");
    form.title.SetFontBold(true);
    form.title.SetFontUnderline(true);
    // The colour value is read as RRGGBB, as the expected QColor shows.
    form.title.SetForeColor(0xC67B09);
    EXPECT_EQ(title->text(), QString("Renamed"));
    EXPECT_TRUE(title->font().bold());
    EXPECT_TRUE(title->font().underline());
    EXPECT_EQ(title->palette().color(QPalette::WindowText), QColor(0xC6, 0x7B, 0x09));

    form.name.SetText("Rainfall");
    EXPECT_EQ(name->text(), QString("Rainfall"));
    const std::string longText(40000, 'x'); // longer than Qt's default limit of a line edit
    form.name.SetText(longText);
    EXPECT_EQ(name->text().size(), 40000);
    // After SetLocked the widget is read-only. SetText is called again after locking, and only the
    // read-only flag is checked.
    form.name.SetLocked(true);
    form.name.SetText("Locked now");
    EXPECT_TRUE(name->isReadOnly());

    form.notes.SetText("Artist: A\r\nTitle: T\r\n");
    // CR LF pairs in the model's text reach the widget as single line feeds.
    EXPECT_EQ(notes->toPlainText(), QString("Artist: A\nTitle: T\n"));
    // Shown as it is; the program's own text is not taken back as an edit.
    form.notes.SetText("one\ntwo");
    // The model still holds exactly the text it was given, not the widget's text read back.
    EXPECT_EQ(form.notes.Text(), "one\ntwo");

    // Cleared so that only the Clicks of the two value changes below are counted.
    form.events.clear();
    // Value 2 maps to the partly checked state and 1 to checked.
    form.option.SetValue(2);
    EXPECT_EQ(option->checkState(), Qt::PartiallyChecked);
    form.option.SetValue(1);
    EXPECT_EQ(option->checkState(), Qt::Checked);
    // Only the model's own Click of each change, nothing taken for the user's.
    EXPECT_EQ(form.events, (std::vector<std::string>{"option_Click:2", "option_Click:1"}));

    // A combo box's back colour goes to the palette's Base role, the field behind its text.
    form.artist.SetBackColor(0xFFFF80);
    form.artist.SetText("Nightfall");
    EXPECT_EQ(artist->currentText(), QString("Nightfall"));
    EXPECT_EQ(artist->palette().color(QPalette::Base), QColor(0xFF, 0xFF, 0x80));
    form.artist.AddItem("Third");
    // Three items after one more, so the combo box held two before.
    EXPECT_EQ(artist->count(), 3);
    EXPECT_EQ(artist->currentText(), QString("Nightfall")); // new items keep the text

    // Row 1's second column is changed first. Removing row 0 then moves that row up to row 0,
    // which is why "Harbour" and "Someone else" are expected there.
    form.songs.SetSubItem(1, 1, "Someone else");
    form.songs.Remove(0);
    const QAbstractItemModel* rows = songs->model();
    // Three rows before the removal, two after.
    ASSERT_EQ(rows->rowCount(), 2);
    EXPECT_EQ(rows->index(0, 0).data().toString(), QString("Harbour"));
    EXPECT_EQ(rows->index(0, 1).data().toString(), QString("Someone else"));
    form.songs.SetSelectedIndex(1);
    EXPECT_EQ(songs->currentIndex().row(), 1);

    form.panel.SetVisible(false);
    EXPECT_FALSE(WidgetOf(form.inner)->isVisible()); // goes with its container
    form.panel.SetVisible(true);
    EXPECT_TRUE(WidgetOf(form.inner)->isVisible());

    // 1500/15 = 100 and 450/15 = 30.
    form.go.Move(0, 0, 1500, 450);
    EXPECT_EQ(WidgetOf(form.go)->geometry(), QRect(0, 0, 100, 30));

    form.SetCaption("Other caption");
    // 7500/15 = 500 and 3000/15 = 200. The window follows because it has no user size of its own.
    form.SetClientSize(7500, 3000);
    form.SetBackColor(0xFFF8E7);
    QWidget* window = WindowOf(form);
    EXPECT_EQ(window->windowTitle(), QString("Other caption"));
    EXPECT_EQ(window->size(), QSize(500, 200));
    EXPECT_EQ(window->palette().color(QPalette::Window), QColor(0xFF, 0xF8, 0xE7));
}

// Giving a control a container after the form is shown moves its existing widget under the
// container's widget and keeps it visible.
TEST_F(FormWindowTest, container_setLater_movesWidgetIntoTheFrame) {
    SampleForm form;
    form.Load();
    form.Show();
    form.go.SetContainer(&form.panel);
    EXPECT_EQ(WidgetOf(form.go)->parentWidget(), WidgetOf(form.panel));
    EXPECT_TRUE(WidgetOf(form.go)->isVisible());
}

// A borderless, centred form of 200 x 100 pixels, with a captioned frame that holds a button.
class CaptionedFrameForm : public Form {
public:
    CaptionedFrameForm() : Form("CaptionedFrameForm") {
        SetBorderless(true);
        SetCenterOnScreen(true);
        SetClientSize(3000, 1500);
        // A frame with a caption becomes a QGroupBox, unlike SampleForm's uncaptioned panel, which
        // is a QLabel.
        frame.SetCaption("What does this mean?");
        frame.Move(150, 150, 2700, 1200);
        button.SetContainer(&frame);
        button.Move(150, 450, 1500, 450);
        button.SetCaption("Close Message");
    }
    Frame frame{*this, "frame"};
    CommandButton button{*this, "button"};
};

TEST_F(FormWindowTest, show_borderlessCentredForm_framelessAtScreenCentre) {
    CaptionedFrameForm form;
    form.Load();
    form.Show();
    QWidget* window = WindowOf(form);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
    const QRect screen = window->screen()->availableGeometry();
    // Allows two pixels of rounding between the window's centre and the centre of the screen's
    // available area.
    EXPECT_LE((window->geometry().center() - screen.center()).manhattanLength(), 2);
    auto* frame = qobject_cast<QGroupBox*>(WidgetOf(form.frame));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->title(), QString("What does this mean?"));
    EXPECT_EQ(WidgetOf(form.button)->parentWidget(), frame);
}

TEST_F(FormWindowTest, pictures_fileInProgramFolder_shownByFormAndPictureBox) {
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(QColor(0x12, 0x34, 0x56));
    // Saved into the program's folder, where both the relative and the absolute name below find
    // it.
    ASSERT_TRUE(image.save(QString::fromStdString((temp / "logo.png").string())));
    class PictureForm : public Form {
    public:
        PictureForm() : Form("PictureForm") {
            // A relative name is looked up in the program's folder, which is `temp` here.
            SetPicture("logo.png"); // relative: the program's folder
            // 1500/15 = 100 and 600/15 = 40: a 40 x 40 box at window (100, 100).
            logo.Move(1500, 1500, 600, 600);
        }
        PictureBox logo{*this, "logo"};
    } form;
    form.Load();
    form.Show();
    form.logo.SetPicture((temp / "logo.png").string());
    auto* logo = qobject_cast<QLabel*>(WidgetOf(form.logo));
    ASSERT_NE(logo, nullptr);
    // The pixmap keeps the image's own 30 x 20 size, not the box's 40 x 40.
    EXPECT_EQ(logo->pixmap().size(), QSize(30, 20));
    const QImage window = WindowOf(form)->grab().toImage();
    // The form's picture is drawn from the window's top left, so (5, 5) lies inside its 30 x 20
    // area.
    EXPECT_EQ(window.pixelColor(5, 5), QColor(0x12, 0x34, 0x56)); // the form's picture
    // Row 25 is below the picture's 20 rows.
    EXPECT_NE(window.pixelColor(5, 25), QColor(0x12, 0x34, 0x56));

    // An empty name clears the picture.
    form.logo.SetPicture("");
    EXPECT_TRUE(logo->pixmap().isNull());
}

// Hide keeps the window object; a later Show brings back the very same QWidget.
TEST_F(FormWindowTest, hide_shownForm_hidesWindowAndShowAgainReusesIt) {
    SampleForm form;
    form.Load();
    form.Show();
    QWidget* window = WindowOf(form);
    form.Hide();
    EXPECT_FALSE(window->isVisible());
    form.Show();
    EXPECT_EQ(WindowOf(form), window);
    EXPECT_TRUE(window->isVisible());
}

// Unload detaches the window at once and hides it. The widget itself is only deleted when deferred
// deletions run, which the QPointer then shows.
TEST_F(FormWindowTest, unload_shownForm_dropsWindow) {
    SampleForm form;
    form.Load();
    form.Show();
    QPointer<QWidget> window = WindowOf(form);
    form.Unload();
    EXPECT_EQ(WindowOf(form), nullptr);
    EXPECT_FALSE(window->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}

// Destroying a shown form without Unload also hands its window to deferred deletion.
TEST_F(FormWindowTest, destroyed_withoutUnload_dropsWindow) {
    QPointer<QWidget> window;
    const Form* address = nullptr;
    {
        SampleForm form;
        form.Load();
        form.Show();
        window = WindowOf(form);
        address = &form;
    }
    EXPECT_EQ(WindowOf(*address), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}

// `unloads` counts the form's unload handler runs. `keepOnClose` makes the handler cancel the
// user's close.
TEST_F(FormWindowTest, userClose_unloadHandlerCancels_keepsWindow) {
    SampleForm form;
    form.Load();
    form.Show();
    form.keepOnClose = true;
    // close() goes through the same path as the user closing the window.
    WindowOf(form)->close();
    EXPECT_EQ(form.unloads, 1);
    ASSERT_NE(WindowOf(form), nullptr);
    EXPECT_TRUE(WindowOf(form)->isVisible());
    EXPECT_TRUE(form.Loaded());

    form.keepOnClose = false;
    // Without the cancel, the second close unloads the form and drops its window.
    WindowOf(form)->close();
    EXPECT_EQ(form.unloads, 2);
    EXPECT_EQ(WindowOf(form), nullptr);
    EXPECT_FALSE(form.Loaded());
}

TEST_F(FormWindowTest, saveWindowPicture_shownForm_writesPngOfWindowSize) {
    SampleForm form;
    form.Load();
    form.Show();
    const auto path = (temp / "sample.png").string();
    // The picture has the window's client size, 400 x 300.
    ASSERT_TRUE(gui::SaveWindowPicture(form, path));
    QImage picture(QString::fromStdString(path));
    EXPECT_EQ(picture.size(), QSize(400, 300));

    SampleForm hidden;
    // A form that was never loaded or shown has no window to save.
    EXPECT_FALSE(gui::SaveWindowPicture(hidden, (temp / "none.png").string()));

    // Two windows side by side, each inside a one-pixel edge, 16 pixels apart.
    CaptionedFrameForm small; // 200 x 100
    small.Load();
    small.Show();
    const auto both = (temp / "both.png").string();
    ASSERT_TRUE(gui::SaveWindowsPicture({&form, &small}, both));
    QImage pair(QString::fromStdString(both));
    // Each window gains a one-pixel edge on every side: 402 + 16 + 202 pixels wide. The height is
    // that of the taller window, 300 + 2.
    EXPECT_EQ(pair.size(), QSize(402 + 16 + 202, 302));
    // The composite starts with the first window's edge, so window pixel (5, 5) lands at (6, 6).
    EXPECT_EQ(pair.pixelColor(1 + 5, 1 + 5), WindowOf(form)->grab().toImage().pixelColor(5, 5));
    // One unshown form fails the whole call, and no file is written at all.
    EXPECT_FALSE(gui::SaveWindowsPicture({&form, &hidden}, (temp / "none.png").string()));
    EXPECT_FALSE(std::filesystem::exists(temp / "none.png"));
}

} // namespace
} // namespace guitest
