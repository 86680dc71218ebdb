// A list box that cannot be seen (in a hidden frame, as the main window's working lists are)
// is filled when it is shown, and a shown one follows every change at once.
#include "GuiTest.h"

#include "gui/QtFrontEnd.h"
#include "platform/forms/Form.h"
#include "platform/forms/ItemLists.h"
#include "platform/forms/Panels.h"

#include <QListWidget>

using namespace platform;
using gui::WidgetOf;

namespace guitest {
namespace {

class ListsForm : public Form {
public:
    ListsForm() : Form("ListsForm") {
        SetClientSize(6000, 4500);
        hiddenFrame.Move(0, 0, 3000, 3000);
        hiddenFrame.SetVisible(false);
        working.SetContainer(&hiddenFrame);
        working.Move(0, 0, 2000, 2000);
        shown.Move(3000, 0, 2000, 2000);
    }
    Frame hiddenFrame{*this, "hiddenFrame"};
    ListBox working{*this, "working"};
    ListBox shown{*this, "shown"};
};

QStringList Rows(QWidget* widget) {
    QStringList rows;
    auto* list = qobject_cast<QListWidget*>(widget);
    for (int i = 0; list != nullptr && i < list->count(); ++i) {
        rows << list->item(i)->text();
    }
    return rows;
}

class ListBoxViewTest : public GuiTest {};

} // namespace

TEST_F(ListBoxViewTest, hiddenList_filledWhenShown_shownListFollowsAtOnce) {
    ListsForm form;
    form.Load();
    form.Show();
    for (const char* item : {"one", "two", "three"}) {
        form.working.AddItem(item);
        form.shown.AddItem(item);
    }
    form.working.RemoveItem(0);
    form.shown.RemoveItem(0);
    form.working.SetListIndex(1);
    EXPECT_EQ(Rows(WidgetOf(form.shown)), QStringList({"two", "three"}));

    form.hiddenFrame.SetVisible(true);
    auto* working = qobject_cast<QListWidget*>(WidgetOf(form.working));
    ASSERT_NE(working, nullptr);
    EXPECT_TRUE(working->isVisible());
    EXPECT_EQ(Rows(working), QStringList({"two", "three"}));
    EXPECT_EQ(working->currentRow(), 1);
    form.working.AddItem("four"); // now seen: at once
    EXPECT_EQ(Rows(working), QStringList({"two", "three", "four"}));
}

} // namespace guitest
