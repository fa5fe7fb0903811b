#pragma once

#include "platform/Icons.h"

#include <optional>
#include <span>
#include <vector>

namespace lodrin {

class RegisterWindow;

// One action of the register window, as a row of the table below. Its
// caption is also its hint unless `hint` says otherwise.
struct RegisterAction
{
    const char *name;
    const char *caption;
    const char *category;
    const char *shortcut; // portable text ("Ctrl+Del"), empty for none
    std::optional<IconId> image;
    // Acts on the current place: off while the register is closed, empty or
    // in the middle of an edit.
    bool needsPlace;
    void (*run)(RegisterWindow &window);
    const char *hint = nullptr;
    // Still of use once the database is closed (after an archive); any other
    // action then only says that it is closed.
    bool withoutDatabase = false;
    // Shows a state with its check mark; `run` keeps the mark true.
    bool checkable = false;
};

// Every action of the register window except the four orders.
std::span<const RegisterAction> registerActions();

// A menu or a bar: action names in order, "|" for a separator. A name with
// no action (its window not built yet) is left out, and so is a separator
// that would stand first, last or twice.
struct ActionList
{
    const char *title;
    std::vector<const char *> names;
};

// The main menu, shown as flat buttons on the first bar.
const std::vector<ActionList> &registerMenus();
// The grid's pop-up menu.
const ActionList &registerGridMenu();
// The menu that drops down from an action's button on the bars: its
// sub-menus (titled lists) and plain entries (untitled lists), in order.
struct DropDown
{
    const char *action;
    std::vector<ActionList> parts;
};
const std::vector<DropDown> &registerDropDowns();
// The icon bar beside the main menu.
const ActionList &registerIconBar();
// The bar over the grid: the find actions after the quick search, and the
// place actions after the order button.
const ActionList &registerFindBar();
const ActionList &registerPlaceBar();

} // namespace lodrin
