#include "RegisterActions.h"

#include "AgencyEditor.h"
#include "ArchiveCommand.h"
#include "BookersRegister.h"
#include "BookingList.h"
#include "CodeLists.h"
#include "DocumentsWindow.h"
#include "ExportWindow.h"
#include "FilterWindow.h"
#include "FindWindow.h"
#include "HelpCommands.h"
#include "LabelLayouts.h"
#include "Labels.h"
#include "MainWindow.h"
#include "NewsletterCommand.h"
#include "NotesReport.h"
#include "NotesWindow.h"
#include "PlaceCommands.h"
#include "PlaceReports.h"
#include "Seged.h"
#include "Table.h"
#include "SettingsDialog.h"
#include "SqlWindow.h"
#include "UserAdmin.h"

namespace lodrin {
namespace {

const char *const kPlaces = "Ügyfelek";
const char *const kPrints = "Nyomtatások";
const char *const kTools = "Eszközök";
const char *const kMasterData = "Törzsadatok";
const char *const kSystem = "Rendszer";
const char *const kHelp = "Súgó";

int currentPlace(Tfrm_Main &w)
{
    return NullInt(w.places().value(QStringLiteral("ugyfel")));
}

const RegisterAction kActions[] = {
    {"aUj", "Új sor", kPlaces, "Ins", IconId::New, false,
     [](Tfrm_Main &w) { newPlace(w.database(), w.places(), &w); }},
    {"aSzerkeszt", "Szerkeszt", kPlaces, "F2", IconId::Edit, false, [](Tfrm_Main &w) { editPlace(w.places(), &w); }},
    {"aTorol", "Töröl", kPlaces, "Ctrl+Del", IconId::Delete, false, [](Tfrm_Main &w) { deletePlace(w.places(), &w); }},
    {"aFrissit", "Frissít", kPlaces, "F5", IconId::Refresh, false, [](Tfrm_Main &w) { refreshPlaces(w.places(), &w); }},
    {"aKeres", "Keresés", kPlaces, "Ctrl+F", IconId::Search, false, [](Tfrm_Main &w) { w.focusQuickSearch(); }},
    {"aKeres2", "Részletes keresés", kPlaces, "Ctrl+T", IconId::DetailSearch, false,
     [](Tfrm_Main &w) {
         if (w.places().isOpen())
             KeresNyit(w.places(), w.frameGeometry().bottomRight(), &w);
     }},
    {"aSzakSzur", "Szűrés", kPlaces, "Ctrl+S", IconId::Filter, false,
     [](Tfrm_Main &w) {
         // The mark follows the table: a cancelled dialog leaves it as it was.
         const bool filtered = SzuresValtas(w.places(), w.database(), &w);
         w.action(QStringLiteral("aSzakSzur"))->setChecked(filtered);
     },
     nullptr, false, true},
    {"aLevelNeki", "Levelet neki...", kPlaces, "Ctrl+L", IconId::Mail, false,
     [](Tfrm_Main &w) { writeToContact(w.places(), &w); }},
    {"aExcelbe", "Excelbe", kPlaces, "Ctrl+E", std::nullopt, false,
     [](Tfrm_Main &w) { HataroltExport(w.places(), QStringLiteral("Lodrin.csv"), &w); }},
    {"aBezar", "Bezár", kPlaces, "", IconId::Close, false, [](Tfrm_Main &w) { w.close(); }, nullptr, true},
    {"aCsatolt", "Csatolt dokumentumok", kPlaces, "F3", IconId::Attach, true,
     [](Tfrm_Main &w) { showAttachedDocuments(w.database(), w.places(), &w); }},
    {"aMegjegyzes", "Megjegyzések", kPlaces, "Ctrl+M", IconId::Notes, true,
     [](Tfrm_Main &w) { MegjegyzesNyit(w.database(), w.places(), &w); }},
    {"aMegjegyzesUj", "Új megjegyzés", kPlaces, "Ctrl+Shift+M", std::nullopt, true,
     [](Tfrm_Main &w) { addQuickNote(w.database(), w.places(), &w); }},

    {"aCimke", "Címke nyomtatás", kPlaces, "", IconId::Label, false,
     [](Tfrm_Main &w) { CimkeValasztNyomtat(w.database(), w.places(), &w); }},

    {"aTeljes", "Teljes lista (név szerint)", kPrints, "Ctrl+P", IconId::Print, false,
     [](Tfrm_Main &w) { TeljesListaNyomtat(w.database(), w.places(), true, &w); }, "Teljes lista"},
    {"aNyomtatKep", "Teljes lista (név szerint)", kPrints, "Ctrl+K", IconId::Print, false,
     [](Tfrm_Main &w) { TeljesListaNyomtat(w.database(), w.places(), false, &w); }},
    // The data sheet and the notes print also without a current place: key 0
    // gives a page with the header and footer only.
    {"aNyomtat", "Adatlap", kPrints, "Shift+Ctrl+P", IconId::Print, false,
     [](Tfrm_Main &w) { AdatlapNyomtat(w.database(), w.places(), currentPlace(w), true, &w); }, "Nyomtat (Adatlap)"},
    {"aAdatlap", "Adatlap", kPrints, "Shift+Ctrl+K", IconId::Print, false,
     [](Tfrm_Main &w) { AdatlapNyomtat(w.database(), w.places(), currentPlace(w), false, &w); }},

    {"aNyomMegjegyzes", "Megjegyzések", kPrints, "", std::nullopt, false,
     [](Tfrm_Main &w) { MegjegyzesNyomtat(w.database(), currentPlace(w), false, &w); }},

    {"aFoglalas", "Foglalások", kTools, "F4", IconId::Bookings, true,
     [](Tfrm_Main &w) { FoglalNyit(w.database(), w.places(), &w); }},
    {"aZiradadu", "Hírlevél adatbázis generálás", kTools, "", IconId::Newsletter, false,
     [](Tfrm_Main &w) { buildNewsletterList(w.database(), &w); }},

    {"aTorzsTerulet", "Területek", kMasterData, "", std::nullopt, false,
     [](Tfrm_Main &w) { TorzsTeruletNyit(w.database(), -1, false, &w); }},
    // The menu item reads differently from the action's own caption, kept as its hint.
    {"aTorzsTipus", "Szálláshely típusok", kMasterData, "", std::nullopt, false,
     [](Tfrm_Main &w) { TorzsTipusNyit(w.database(), -1, false, &w); }, "Ügyfél típusok"},
    {"aTorzsFizmod", "Fizetési módok", kMasterData, "", std::nullopt, false,
     [](Tfrm_Main &w) { TorzsFiztipNyit(w.database(), -1, false, &w); }},
    {"aTorzsMegrendelo", "Megrendelők", kMasterData, "", std::nullopt, false,
     [](Tfrm_Main &w) { TorzsFoglaloNyit(w.database(), -1, false, &w); }},
    {"aTorzsCimke", "Címkék", kMasterData, "", IconId::Label, false,
     [](Tfrm_Main &w) {
         LabelLayout layout;
         TorzsCimkeNyit(w.database(), QString(), false, layout, &w);
     }},

    {"aFelhaszn", "Felhasználók", kSystem, "", IconId::Users, false, [](Tfrm_Main &w) { FelhasznaloNyit(w.database(), &w); }},
    {"aSQL", "Szabad lekérdezés", kSystem, "", std::nullopt, false,
     [](Tfrm_Main &w) { SzabadLekerdezesNyit(w.database(), &w); }},
    {"aBeallit", "Beállítások", kSystem, "", IconId::Settings, false,
     [](Tfrm_Main &w) {
         Tfrm_Beallit dialog(&w);
         dialog.exec();
     }, nullptr, true},
    // Every printout heads with the agency's own data, so it has an editor.
    {"aTulajdonos", "Iroda adatai", kSystem, "", IconId::Settings, false,
     [](Tfrm_Main &w) { TulajdonosSzerkeszt(w.database(), &w); }, "Az iroda adatai"},
    // Archiving again once the database is closed is harmless: it packs files only.
    {"aArchival", "Adatbázis archiválása", kSystem, "", std::nullopt, false,
     [](Tfrm_Main &w) { archiveDatabase(w.database(), &w); }, nullptr, true},

    {"aSugo", "Súgó", kHelp, "F1", IconId::Help, false, [](Tfrm_Main &w) { openHelp(&w); }, nullptr, true},
    {"aDoksi", "Program dokumentáció (pdf)", kHelp, "", std::nullopt, false,
     [](Tfrm_Main &w) { openDocumentation(&w); }, nullptr, true},
    {"aFontos", "Fontos információk", kHelp, "Ctrl+F1", IconId::Important, false, [](Tfrm_Main &w) { showReadme(&w); },
     nullptr, true},
    {"aLevel", "Levélküldés Zemlarnak", kHelp, "", IconId::Mail, false, [](Tfrm_Main &w) { writeToMaker(&w); }, nullptr,
     true},
    {"aHonlap", "Zemlar honlapja", kHelp, "", IconId::Web, false, [](Tfrm_Main &w) { openMakerPage(&w); }, nullptr, true},
    {"aDeziveva", "Újdonságok az Interneten", kHelp, "", IconId::News, false,
     [](Tfrm_Main &w) { startNewsProgram(&w); }, nullptr, true},
    {"aNevjegy", "Névjegy", kHelp, "Alt+F1", std::nullopt, false, [](Tfrm_Main &w) { showAbout(&w); }, nullptr, true},
};

} // namespace

std::span<const RegisterAction> registerActions()
{
    return kActions;
}

const std::vector<ActionList> &registerMenus()
{
    static const std::vector<ActionList> menus{
        {"Szálláshelyek", {"aUj", "aSzerkeszt", "aTorol", "|", "aCsatolt", "aMegjegyzes", "|", "aCimke", "|", "aKeres2",
                           "aKeres", "aSzakSzur", "|", "aLevelNeki", "aExcelbe", "|", "aBezar"}},
        {"Törzsadatok", {"aTorzsTerulet", "aTorzsTipus", "aTorzsFizmod", "|", "aTorzsMegrendelo", "|", "aTorzsCimke"}},
        {"Nyomtatások", {"aNyomtat", "aTeljes", "|", "aNyomMegjegyzes"}},
        {"Eszközök", {"aFoglalas", "|", "aZiradadu"}},
        {"Rendszer", {"aBeallit", "aTulajdonos", "|", "aFelhaszn", "aSQL", "|", "aArchival"}},
        {"Súgó", {"aSugo", "aDoksi", "|", "aFontos", "|", "aLevel", "aHonlap", "aDeziveva", "|", "aNevjegy"}},
    };
    return menus;
}

const ActionList &registerGridMenu()
{
    static const ActionList menu{"", {"aUj", "aSzerkeszt", "aTorol", "|", "aFoglalas", "aLevelNeki", "|", "aKeres",
                                      "aKeres2", "aSzakSzur", "|", "aCsatolt", "|", "aExcelbe", "aNyomtat"}};
    return menu;
}

const std::vector<DropDown> &registerDropDowns()
{
    static const std::vector<DropDown> dropDowns{
        {"aTeljes",
         {{"Nyomtatási kép", {"aNyomtatKep", "aAdatlap"}}, {"Nyomtatás", {"aTeljes", "aNyomtat"}}, {"", {"|", "aExcelbe"}}}},
        {"aMegjegyzes", {{"", {"aMegjegyzes", "aMegjegyzesUj"}}}},
    };
    return dropDowns;
}

const ActionList &registerIconBar()
{
    static const ActionList bar{"", {"aFrissit", "|", "aZiradadu", "|", "aBeallit", "|", "aSugo", "aFontos", "|",
                                     "aHonlap", "aDeziveva", "|", "aBezar"}};
    return bar;
}

const ActionList &registerFindBar()
{
    static const ActionList bar{"", {"aKeres", "aKeres2", "aSzakSzur"}};
    return bar;
}

const ActionList &registerPlaceBar()
{
    static const ActionList bar{"", {"aUj", "aSzerkeszt", "aTorol", "|", "aCimke", "|", "aLevelNeki", "|", "aCsatolt",
                                     "aMegjegyzes", "|", "aTeljes", "|", "aFoglalas"}};
    return bar;
}

} // namespace lodrin
