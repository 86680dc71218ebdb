#pragma once
// Base fixture for tests through the Qt front end: the real clock, the Qt dialogs, End() as
// an exception, the program's folder in a temporary folder, links handed to the desktop
// recorded instead, and helpers that act as the user does (mouse and
// keys sent as Qt events) and wait for Qt.
#include "support/ScopedPlatform.h"
#include "support/TempDir.h"

#include <QAbstractItemView>
#include <QPoint>
#include <QWidget>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace guitest {

class GuiTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The scope that holds the process-wide settings while the test runs.
    testsupport::ScopedPlatform& Platform() { return *platform_; }

    // Lets Qt run until the condition holds or the time is up; returns the condition.
    // Runs Qt's loop until the condition holds; false when it still does not after timeoutMs
    // (by default a time that only a hang exceeds, so a loaded machine never fails a test).
    static constexpr int kHangMs = 60000;
    static bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = kHangMs);
    // Lets Qt run for a while.
    static void Pump(int ms);

    // The mouse, left button, at a point of the widget (its centre by default); the event
    // goes to the child under that point, as a real click does.
    static void Click(QWidget* widget, QPoint at = {-1, -1});
    static void DoubleClick(QWidget* widget, QPoint at = {-1, -1});
    // The keyboard: a key goes down and up at the widget that has the focus
    // (QApplication::focusWidget()), as a person's key does; a test fails when none has it.
    static void Key(int qtKey, const QString& text = {},
                    Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Types the text key by key (letters, digits, blanks and punctuation).
    static void Type(const QString& text);
    // The window comes to the front and takes the keyboard, as it does when a person opens or
    // clicks it; false when it does not become active in time.
    static bool Activate(QWidget* window);

    // A row's check mark in the first column of a list, and the centre of its check box as
    // the style draws it (in the list's viewport).
    static Qt::CheckState CheckOf(const QAbstractItemView& view, int row);
    static QPoint CheckBoxCentre(const QAbstractItemView& view, int row);

    // Runs the action on the next modal dialog (message box, input box) once it is open.
    static void OnNextModal(std::function<void(QWidget*)> action);

    testsupport::TempDir temp;
    std::vector<std::string> openedLinks;

private:
    std::optional<testsupport::ScopedPlatform> platform_;
};

} // namespace guitest
