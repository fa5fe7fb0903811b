/*
 * Holds the register's commands as data: one constant table says what each action is called and
 * what it runs, and the lists after it say where the actions appear. The two halves are joined
 * only by the action names, so a name must be spelt the same in both. A command gets everything it
 * works on, the database, the places table and the owner for its dialogs, through the
 * RegisterWindow passed to it. Nothing here creates an action or a menu; the functions at the end
 * only hand out references to data that lives as long as the program.
 */
#include "shell/RegisterActions.h"

#include "reports/AgencyEditor.h"
#include "shell/ArchiveCommand.h"
#include "masterdata/BookersRegister.h"
#include "bookings/BookingEditor.h"
#include "bookings/BookingList.h"
#include "masterdata/CodeLists.h"
#include "notes/DocumentsWindow.h"
#include "search/ExportWindow.h"
#include "search/FilterWindow.h"
#include "search/FindWindow.h"
#include "shell/HelpCommands.h"
#include "reports/LabelLayouts.h"
#include "reports/Labels.h"
#include "shell/NewsletterCommand.h"
#include "notes/NotesReport.h"
#include "notes/NotesWindow.h"
#include "occupancy/AgencyWindow.h"
#include "occupancy/ArrivalsWindow.h"
#include "occupancy/CalendarWindow.h"
#include "places/PlaceCommands.h"
#include "reports/PlaceReports.h"
#include "shell/RegisterWindow.h"
#include "datastore/Seged.h"
#include "datastore/Table.h"
#include "shell/SettingsDialog.h"
#include "sqlwindow/SqlWindow.h"
#include "statements/BookerHistory.h"
#include "statements/PersonalData.h"
#include "statements/StatementWindow.h"
#include "statements/TotalsWindow.h"
#include "users/UserAdmin.h"

#include <QAction>
#include <QWidget>

namespace lodrin {
namespace {

// Category names group the actions and do not decide the menu: aFoglaltsag and aFoglalas have
// different categories from each other, and the places category reads "Ügyfelek" while its menu is
// titled "Szálláshelyek".
const char *const kPlaces = "Ügyfelek";
const char *const kPrints = "Nyomtatások";
const char *const kTools = "Eszközök";
const char *const kStatements = "Elszámolás";
const char *const kMasterData = "Törzsadatok";
const char *const kSystem = "Rendszer";
const char *const kHelp = "Súgó";

// Reads the key from the record the table stands on at the moment of the call, so a later move in
// the grid does not change a key already passed on. Without a current place the result is 0, which
// the printing rows pass on as it is.
int currentPlace(RegisterWindow &w)
{
    return NullInt(w.places().value(QStringLiteral("ugyfel")));
}

// The rows are filled by position, in the order of the fields of RegisterAction, and a row may
// stop early to take the defaults. A row that needs a later flag but no hint of its own writes
// nullptr first: aSzakSzur ends with nullptr, false, true to become checkable. The lambdas capture
// nothing, as they must to convert to the plain function pointer in `run`. No two rows share a
// shortcut; Qt would treat a shared one as ambiguous. Rows such as aSzerkeszt and aTorol leave
// needsPlace false, so they are not switched off for want of a current place.
const RegisterAction kActions[] = {
    {"aUj", "Új sor", kPlaces, "Ins", IconId::New, false,
     [](RegisterWindow &w) { newPlace(w.database(), w.places(), w.widget()); }},
    {"aSzerkeszt", "Szerkeszt", kPlaces, "F2", IconId::Edit, false, [](RegisterWindow &w) { editPlace(w.places(), w.widget()); }},
    {"aTorol", "Töröl", kPlaces, "Ctrl+Del", IconId::Delete, false, [](RegisterWindow &w) { deletePlace(w.places(), w.widget()); }},
    {"aFrissit", "Frissít", kPlaces, "F5", IconId::Refresh, false, [](RegisterWindow &w) { refreshPlaces(w.places(), w.widget()); }},
    {"aKeres", "Keresés", kPlaces, "Ctrl+F", IconId::Search, false, [](RegisterWindow &w) { w.focusQuickSearch(); }},
    {"aKeres2", "Részletes keresés", kPlaces, "Ctrl+T", IconId::DetailSearch, false,
     [](RegisterWindow &w) {
         // needsPlace is false here, so the action can be chosen while the register is closed; the
         // command then does nothing. The second argument is the bottom right corner of the
         // window, frame included.
         if (w.places().isOpen())
             KeresNyit(w.places(), w.widget()->frameGeometry().bottomRight(), w.widget());
     }},
    {"aSzakSzur", "Szűrés", kPlaces, "Ctrl+S", IconId::Filter, false,
     [](RegisterWindow &w) {
         // The mark follows the table: a cancelled dialog leaves it as it was.
         const bool filtered = SzuresValtas(w.places(), w.database(), w.widget());
         // Qt flips the mark of a checkable action when it is triggered, so it has to be set again
         // from the result. With a filter on, a click clears the mark; if the dialog is cancelled,
         // `filtered` is still true and the mark returns. The name must be this row's own, because
         // the lookup gives null for an unknown one and the result is used unchecked.
         w.action(QStringLiteral("aSzakSzur"))->setChecked(filtered);
     },
     nullptr, false, true},
    {"aLevelNeki", "Levelet neki...", kPlaces, "Ctrl+L", IconId::Mail, false,
     [](RegisterWindow &w) { writeToContact(w.places(), w.widget()); }},
    // A contact's data on request, and their erasure: the place stays.
    {"aKapcsAdatok", "Kapcsolattartó adatai...", kPlaces, "", std::nullopt, true,
     [](RegisterWindow &w) { KapcsolattartoAdatai(w.database(), w.places(), w.widget()); }},
    {"aKapcsTorles", "Kapcsolattartó adatainak törlése...", kPlaces, "", std::nullopt, true,
     [](RegisterWindow &w) { KapcsolattartoTorles(w.places(), w.widget()); }},
    {"aExcelbe", "Excelbe", kPlaces, "Ctrl+E", std::nullopt, false,
     [](RegisterWindow &w) { HataroltExport(w.places(), QStringLiteral("Lodrin.csv"), w.widget()); }},
    {"aBezar", "Bezár", kPlaces, "", IconId::Close, false, [](RegisterWindow &w) { w.widget()->close(); }, nullptr, true},
    {"aCsatolt", "Csatolt dokumentumok", kPlaces, "F3", IconId::Attach, true,
     [](RegisterWindow &w) { showAttachedDocuments(w.database(), w.places(), w.widget()); }},
    {"aMegjegyzes", "Megjegyzések", kPlaces, "Ctrl+M", IconId::Notes, true,
     [](RegisterWindow &w) { MegjegyzesNyit(w.database(), w.places(), w.widget()); }},
    {"aMegjegyzesUj", "Új megjegyzés", kPlaces, "Ctrl+Shift+M", std::nullopt, true,
     [](RegisterWindow &w) { addQuickNote(w.database(), w.places(), w.widget()); }},

    {"aCimke", "Címke nyomtatás", kPlaces, "", IconId::Label, false,
     [](RegisterWindow &w) { CimkeValasztNyomtat(w.database(), w.places(), w.widget()); }},

    {"aTeljes", "Teljes lista (név szerint)", kPrints, "Ctrl+P", IconId::Print, false,
     [](RegisterWindow &w) { TeljesListaNyomtat(w.database(), w.places(), true, w.widget()); }, "Teljes lista"},
    {"aNyomtatKep", "Teljes lista (név szerint)", kPrints, "Ctrl+K", IconId::Print, false,
     [](RegisterWindow &w) { TeljesListaNyomtat(w.database(), w.places(), false, w.widget()); }},
    // The data sheet and the notes print also without a current place: key 0
    // gives a page with the header and footer only.
    {"aNyomtat", "Adatlap", kPrints, "Shift+Ctrl+P", IconId::Print, false,
     [](RegisterWindow &w) { AdatlapNyomtat(w.database(), w.places(), currentPlace(w), true, w.widget()); }, "Nyomtat (Adatlap)"},
    {"aAdatlap", "Adatlap", kPrints, "Shift+Ctrl+K", IconId::Print, false,
     [](RegisterWindow &w) { AdatlapNyomtat(w.database(), w.places(), currentPlace(w), false, w.widget()); }},

    {"aNyomMegjegyzes", "Megjegyzések", kPrints, "", std::nullopt, false,
     [](RegisterWindow &w) { MegjegyzesNyomtat(w.database(), currentPlace(w), false, w.widget()); }},

    {"aFoglalas", "Foglalások", kTools, "F4", IconId::Bookings, true,
     [](RegisterWindow &w) { FoglalNyit(w.database(), w.places(), w.widget()); }},
    {"aFoglaltsag", "Foglaltság", kPlaces, "F6", IconId::Bookings, true,
     [](RegisterWindow &w) {
         // The place key is read once, on opening, while the callback asks the window for its
         // database and table each time a booking is to be edited. It holds the window by
         // reference, so it must not be called after the window is gone. The editor belongs to the
         // owner passed to the callback, not to the register.
         FoglaltsagNyit(
             w.database(), currentPlace(w),
             [&w](qint64 booking, QWidget *owner) { FoglalasSzerkesztKulcs(w.database(), w.places(), booking, owner); },
             w.widget());
     }},
    {"aErkezok", "Érkezők", kTools, "Ctrl+F6", std::nullopt, false,
     [](RegisterWindow &w) { ErkezokNyit(w.database(), w.widget()); }},
    {"aIrodaFoglaltsag", "Iroda foglaltsága", kTools, "Shift+F6", std::nullopt, false,
     [](RegisterWindow &w) { IrodaFoglaltsagNyit(w.database(), w.places(), w.widget()); }},
    {"aZiradadu", "Hírlevél adatbázis generálás", kTools, "", IconId::Newsletter, false,
     [](RegisterWindow &w) { buildNewsletterList(w.database(), w.widget()); }},

    {"aElszamolas", "Jutalék elszámolás", kStatements, "", std::nullopt, true,
     [](RegisterWindow &w) { ElszamolasNyit(w.database(), w.places(), false, w.user(), w.widget()); }},
    {"aElszamolasMind", "Jutalék elszámolás (szűrt szálláshelyek)", kStatements, "", std::nullopt, false,
     [](RegisterWindow &w) { ElszamolasNyit(w.database(), w.places(), true, w.user(), w.widget()); }},
    {"aElszamolasUjra", "Kiállított elszámolás újranyomtatása", kStatements, "", std::nullopt, false,
     [](RegisterWindow &w) { ElszamolasUjra(w.database(), w.widget()); }},
    {"aOsszesitok", "Összesítők ellenőrzése", kStatements, "", std::nullopt, false,
     [](RegisterWindow &w) { OsszesitokNyit(w.database(), 0, w.user(), w.widget()); }},

    {"aTorzsTerulet", "Területek", kMasterData, "", std::nullopt, false,
     [](RegisterWindow &w) { TorzsTeruletNyit(w.database(), -1, false, w.widget()); }},
    // The menu item reads differently from the action's own caption, kept as its hint.
    {"aTorzsTipus", "Szálláshely típusok", kMasterData, "", std::nullopt, false,
     [](RegisterWindow &w) { TorzsTipusNyit(w.database(), -1, false, w.widget()); }, "Ügyfél típusok"},
    {"aTorzsFizmod", "Fizetési módok", kMasterData, "", std::nullopt, false,
     [](RegisterWindow &w) { TorzsFiztipNyit(w.database(), -1, false, w.widget()); }},
    {"aTorzsMegrendelo", "Megrendelők", kMasterData, "", std::nullopt, false,
     [](RegisterWindow &w) { TorzsFoglaloNyit(w.database(), -1, false, w.widget(), bookerRegisterActions()); }},
    {"aTorzsCimke", "Címkék", kMasterData, "", IconId::Label, false,
     [](RegisterWindow &w) {
         // The call needs a layout to work with, but nothing reads it afterwards: opened from the
         // menu, the list serves for upkeep and not for choosing a label to print.
         LabelLayout layout;
         TorzsCimkeNyit(w.database(), QString(), false, layout, w.widget());
     }},

    {"aFelhaszn", "Felhasználók", kSystem, "", IconId::Users, false, [](RegisterWindow &w) { FelhasznaloNyit(w.database(), w.widget()); }},
    {"aSQL", "Szabad lekérdezés", kSystem, "", std::nullopt, false,
     [](RegisterWindow &w) { SzabadLekerdezesNyit(w.database(), w.widget()); }},
    {"aBeallit", "Beállítások", kSystem, "", IconId::Settings, false,
     [](RegisterWindow &w) {
         // The dialog lives on the stack and exec() returns only once it is closed. Its result is
         // not used, and no database is passed to it, which fits the withoutDatabase flag of this
         // row.
         Tfrm_Beallit dialog(w.widget());
         dialog.exec();
     }, nullptr, true},
    // Every printout heads with the agency's own data, so it has an editor.
    {"aTulajdonos", "Iroda adatai", kSystem, "", IconId::Settings, false,
     [](RegisterWindow &w) { TulajdonosSzerkeszt(w.database(), w.widget()); }, "Az iroda adatai"},
    // Archiving again once the database is closed is harmless: it packs files only.
    {"aArchival", "Adatbázis archiválása", kSystem, "", std::nullopt, false,
     [](RegisterWindow &w) { archiveDatabase(w.database(), w.widget()); }, nullptr, true},

    {"aSugo", "Súgó", kHelp, "F1", IconId::Help, false, [](RegisterWindow &w) { openHelp(w.widget()); }, nullptr, true},
    {"aDoksi", "Program dokumentáció (pdf)", kHelp, "", std::nullopt, false,
     [](RegisterWindow &w) { openDocumentation(w.widget()); }, nullptr, true},
    {"aFontos", "Fontos információk", kHelp, "Ctrl+F1", IconId::Important, false, [](RegisterWindow &w) { showReadme(w.widget()); },
     nullptr, true},
    {"aLevel", "Levélküldés Zemlarnak", kHelp, "", IconId::Mail, false, [](RegisterWindow &w) { writeToMaker(w.widget()); }, nullptr,
     true},
    {"aHonlap", "Zemlar honlapja", kHelp, "", IconId::Web, false, [](RegisterWindow &w) { openMakerPage(w.widget()); }, nullptr, true},
    {"aDeziveva", "Újdonságok az Interneten", kHelp, "", IconId::News, false,
     [](RegisterWindow &w) { startNewsProgram(w.widget()); }, nullptr, true},
    {"aNevjegy", "Névjegy", kHelp, "Alt+F1", std::nullopt, false, [](RegisterWindow &w) { showAbout(w.widget()); }, nullptr, true},
};

} // namespace

// The span takes its length from the array, so a new row is included without a count to keep up.
// It points into static data, and callers may keep it or pointers to its rows.
std::span<const RegisterAction> registerActions()
{
    return kActions;
}

// Four actions are in none of these menus: aFrissit is on the icon bar, and aNyomtatKep, aAdatlap
// and aMegjegyzesUj are in the drop-downs. A new action likewise needs an entry in some list, as
// its row in the table does not place it anywhere.
const std::vector<ActionList> &registerMenus()
{
    // Built on the first call and kept, so each call returns the same object and references to it
    // stay valid.
    static const std::vector<ActionList> menus{
        {"Szálláshelyek", {"aUj", "aSzerkeszt", "aTorol", "|", "aCsatolt", "aMegjegyzes", "aFoglaltsag", "|", "aCimke", "|", "aKeres2",
                           "aKeres", "aSzakSzur", "|", "aLevelNeki", "aKapcsAdatok", "aKapcsTorles", "aExcelbe", "|",
                           "aBezar"}},
        {"Törzsadatok", {"aTorzsTerulet", "aTorzsTipus", "aTorzsFizmod", "|", "aTorzsMegrendelo", "|", "aTorzsCimke"}},
        {"Nyomtatások", {"aNyomtat", "aTeljes", "|", "aNyomMegjegyzes"}},
        {"Eszközök", {"aFoglalas", "aErkezok", "aIrodaFoglaltsag", "|", "aZiradadu"}},
        {"Elszámolás", {"aElszamolas", "aElszamolasMind", "|", "aElszamolasUjra", "|", "aOsszesitok"}},
        {"Rendszer", {"aBeallit", "aTulajdonos", "|", "aFelhaszn", "aSQL", "|", "aArchival"}},
        {"Súgó", {"aSugo", "aDoksi", "|", "aFontos", "|", "aLevel", "aHonlap", "aDeziveva", "|", "aNevjegy"}},
    };
    return menus;
}

// Repeats names from the main menu in a shorter choice. Since both lists refer to the same action
// by name, its caption, shortcut and state need no second definition here.
const ActionList &registerGridMenu()
{
    static const ActionList menu{"", {"aUj", "aSzerkeszt", "aTorol", "|", "aFoglalas", "aLevelNeki", "|", "aKeres",
                                      "aKeres2", "aSzakSzur", "|", "aCsatolt", "|", "aExcelbe", "aNyomtat"}};
    return menu;
}

// Each entry is tied to a button by its action name, and both names used here, aTeljes and
// aMegjegyzes, stand on the place bar. Taking either off that bar would leave its drop-down
// without a button.
const std::vector<DropDown> &registerDropDowns()
{
    // The first menu comes out as two sub-menus, a separator and aExcelbe; the "|" opens its own
    // list but does not stand first in the menu. The sub-menus pair the same two printouts: the
    // rows under "Nyomtatás" pass true to the print function, those under "Nyomtatási kép" pass
    // false.
    static const std::vector<DropDown> dropDowns{
        {"aTeljes",
         {{"Nyomtatási kép", {"aNyomtatKep", "aAdatlap"}}, {"Nyomtatás", {"aTeljes", "aNyomtat"}}, {"", {"|", "aExcelbe"}}}},
        {"aMegjegyzes", {{"", {"aMegjegyzes", "aMegjegyzesUj"}}}},
    };
    return dropDowns;
}

const ActionList &registerIconBar()
{
    // Once the database is closed, aFrissit and aZiradadu are the only two here that can no longer
    // do their work; the rest have withoutDatabase set.
    static const ActionList bar{"", {"aFrissit", "|", "aZiradadu", "|", "aBeallit", "|", "aSugo", "aFontos", "|",
                                     "aHonlap", "aDeziveva", "|", "aBezar"}};
    return bar;
}

const ActionList &registerFindBar()
{
    // Each name on this bar, the icon bar and the place bar has an image in the table. An action
    // with std::nullopt there would bring no icon to its button.
    static const ActionList bar{"", {"aKeres", "aKeres2", "aSzakSzur"}};
    return bar;
}

// Of these actions only aCsatolt, aMegjegyzes and aFoglalas have needsPlace set, so the others do
// not go off with them when the register is empty.
const ActionList &registerPlaceBar()
{
    static const ActionList bar{"", {"aUj", "aSzerkeszt", "aTorol", "|", "aCimke", "|", "aLevelNeki", "|", "aCsatolt",
                                     "aMegjegyzes", "|", "aTeljes", "|", "aFoglalas"}};
    return bar;
}

} // namespace lodrin
