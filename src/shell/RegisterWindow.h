#pragma once

class QAction;
class QString;
class QWidget;

namespace lodrin {

class Database;
class Table;

// What the register's actions need of the window they run in, so that the
// action table knows no more of the window than this.
class RegisterWindow
{
public:
    virtual Database &database() const = 0;
    virtual Table &places() const = 0;
    // The login name of the user who logged in: who issues and corrects.
    virtual QString user() const = 0;
    // The action of that name, or null.
    virtual QAction *action(const QString &name) const = 0;
    // Selects the whole quick-search text and puts the focus there.
    virtual void focusQuickSearch() = 0;
    // The window itself: the owner of the dialogs the actions open.
    virtual QWidget *widget() = 0;

protected:
    ~RegisterWindow() = default;
};

} // namespace lodrin
