/*
 * SampleForm's constructor places one control of each kind at fixed twip rectangles and hooks
 * every event handler to append a string such as "name_Change:ab" to events, so a test can compare
 * the exact order and payload of the handlers the front end ran. The timer counts ticks instead of
 * logging, so events holds only the controls' handlers. Form_Unload counts its calls and cancels
 * closing while keepOnClose is set. Tests clear events between steps to check each step on its
 * own.
 */
#pragma once
// Small forms of the tests' own, one control of each kind, with counters for their events.
#include "platform/forms/CheckBoxes.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Form.h"
#include "platform/forms/ItemLists.h"
#include "platform/forms/Label.h"
#include "platform/forms/ListView.h"
#include "platform/forms/Panels.h"
#include "platform/forms/TextBox.h"
#include "platform/forms/Timer.h"

#include <string>
#include <vector>

namespace guitest {

class SampleForm : public platform::Form {
public:
    SampleForm() : Form("SampleForm") {
        SetCaption("Sample window");
        // At 15 twips per pixel, 6000 by 4500 twips gives the 400 by 300 pixels noted here, the
        // same scale every Move below uses.
        SetClientSize(6000, 4500); // 400 x 300 pixels
        SetBackColor(0xFFFFFF);

        title.Move(150, 300, 1500, 300);
        title.SetCaption("Title label");
        title.SetHandCursor(true);
        // Click and DblClick log separately, so a double click shows as title_Click followed by
        // title_DblClick.
        title.Click = [this] { events.push_back("title_Click"); };
        title.DblClick = [this] { events.push_back("title_DblClick"); };

        name.Move(1800, 300, 2250, 315);
        // The text is read when Change fires, so typing "ab" logs the intermediate "a" before
        // "ab".
        name.Change = [this] { events.push_back("name_Change:" + name.Text()); };

        notes.SetMultiLine(true);
        notes.Move(4200, 300, 1650, 900);

        option.Move(150, 750, 3000, 300);
        option.SetCaption("Use the same target");
        option.Click = [this] {
            // Value() is read inside the handler, after the toggle: ticking logs option_Click:1
            // and clearing logs option_Click:0.
            events.push_back("option_Click:" + std::to_string(option.Value()));
        };

        songs.Move(150, 1200, 3750, 1500);
        songs.SetColumns({{"Title", 1800}, {"Artist", 1500}});
        songs.SetCheckboxes(true);
        for (const char* t : {"Rainfall", "Harbour", "Lanterns"}) {
            // Add returns the new row's index, 0 to 2 here, and sub-item 1 fills that row's Artist
            // column.
            const int row = songs.Add(t);
            songs.SetSubItem(row, 1, std::string("Artist of ") + t);
        }
        songs.ItemCheck = [this](int index) {
            events.push_back("songs_ItemCheck:" + std::to_string(index));
        };
        songs.Click = [this] { events.push_back("songs_Click"); };
        songs.DblClick = [this] { events.push_back("songs_DblClick"); };

        panel.Move(4050, 1350, 1800, 1500);
        // inner is given the panel as its container before it is moved, and a click on it fires
        // inner_Click but not panel_Click.
        inner.SetContainer(&panel);
        inner.Move(150, 300, 1200, 300);
        inner.SetCaption("Inside");
        inner.Click = [this] { events.push_back("inner_Click"); };
        panel.Click = [this] { events.push_back("panel_Click"); };

        artist.Move(150, 2850, 2250, 315);
        artist.SetText("Artist");
        artist.AddItem("Nightfall Choir");
        artist.AddItem("The Lanterns");
        // key is the key code and shift the modifier state; for example, Shift then A logs 16,1
        // and then 65,1.
        artist.KeyDown = [this](int key, int shift) {
            events.push_back("artist_KeyDown:" + std::to_string(key) + "," + std::to_string(shift));
        };
        artist.Click = [this] { events.push_back("artist_Click"); };

        go.Move(2550, 2850, 1050, 345);
        go.SetCaption("Go");
        go.Click = [this] { events.push_back("go_Click"); };

        hiddenBox.Move(0, 0, 600, 300);
        hiddenBox.SetVisible(false);

        ticker.Tick = [this] { ++ticks; };
    }

    platform::Label title{*this, "title"};
    platform::TextBox name{*this, "name"};
    platform::TextBox notes{*this, "notes"};
    platform::CheckBox option{*this, "option"};
    platform::ListView songs{*this, "songs"};
    platform::Frame panel{*this, "panel"};
    platform::Label inner{*this, "inner"};
    platform::ComboBox artist{*this, "artist"};
    platform::CommandButton go{*this, "go"};
    platform::TextBox hiddenBox{*this, "hiddenBox"};
    platform::Timer ticker{*this, "ticker", 20, false};

    std::vector<std::string> events;
    int ticks = 0;
    bool keepOnClose = false;
    int unloads = 0;

protected:
    // unloads counts every call, cancelled or not; cancel is 1 only while keepOnClose is true.
    void Form_Unload(int& cancel) override {
        ++unloads;
        cancel = keepOnClose ? 1 : 0;
    }
};

} // namespace guitest
