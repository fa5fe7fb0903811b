/*
 * Fills a store with invented but plausible rows for a Hungarian lodging agency: code lists,
 * guests, bookings, places and notes. fill() drives the run: it first draws a type and a
 * PlaceFacts per place, then calls one fill function per table, each with its own Rng seeded from
 * the same number, so a given seed, scale and date lead to the same draws. Generator holds the
 * word lists as QStrings and builds names, addresses and numbers from them, while Insert sends the
 * rows through one prepared statement per table. PlaceFacts link two steps: fillBookings() adds
 * fees and commissions to them and fillPlaces() stores the sums, so bookings must be written
 * before places. Keys are counted from 1 and rows refer to each other by these counted keys, not
 * by looking them up.
 */
#include "demodata/DemoData.h"

#include "datastore/Database.h"
#include "datastore/Schema.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <random>
#include <span>
#include <vector>

namespace lodrin::demodata {
namespace {

// ---------------------------------------------------------------------------
// Word lists. UTF-8 literals, turned into QStrings once per fill.

const char *const kTypes[] = {"Panzió",  "Vendégház",          "Apartman",  "Szálloda",
                              "Kemping", "Falusi szálláshely", "Üdülőház", "Kastélyszálló"};
// Entry i is the weight of kTypes[i], so the two arrays must change together. They add up to 100,
// so each number reads as a percentage: 22 places in 100 are of the first type.
const int kTypeWeights[] = {22, 25, 25, 8, 4, 10, 5, 1};
// What a place of each type calls itself after its name.
const char *const kTypeWords[][3] = {
    {"Panzió", "Panzió", "Panzió"},
    {"Vendégház", "Vendégház", "Vendégházak"},
    {"Apartman", "Apartmanház", "Apartmanok"},
    {"Hotel", "Szálloda", "Wellness Hotel"},
    {"Kemping", "Camping", "Kemping"},
    {"Parasztház", "Vendégporta", "Tanya"},
    {"Üdülőház", "Nyaraló", "Üdülőház"},
    {"Kastély", "Kúria", "Kastélyszálló"},
};
// Lowest and highest number of guests by type, both ends included; fillPlaces() draws between
// them. The row is the type's index, so type 3 gets 30 to 250.
const int kCapacity[][2] = {{8, 30}, {4, 16}, {2, 12}, {30, 250}, {40, 400}, {4, 14}, {4, 20}, {20, 80}};

// The enumerators from 1 on are also the keys of the `terulet` rows, since kAreas[i] is stored
// under key i + 1. Their order must therefore match kAreas: Balaton is 1 and kAreas[0]. NoArea has
// no row, and AreaCount is the size of an array indexed by area.
enum Area {
    NoArea = 0, Balaton, Matra, Bukk, Heviz, Sopron, Dunakanyar, Orseg, Tiszato,
    Velence, Tokaj, Budapest, Mecsek, Villany, Hajdusag, DelAlfold, Aggtelek, AreaCount
};
// There is no entry for NoArea, so an index here is one less than the matching Area value.
const char *const kAreas[] = {"Balaton",     "Mátra",        "Bükk",     "Hévíz",         "Sopron és környéke",
                              "Dunakanyar",  "Őrség",        "Tisza-tó", "Velencei-tó",   "Tokaj-Hegyalja",
                              "Budapest",    "Mecsek",       "Villány-Siklós", "Hajdúság", "Dél-Alföld",
                              "Aggteleki-karszt"};
// One weight per entry of kAreas, again without NoArea, so fillPlaces() adds 1 to the drawn index.
// The sum is 103, which does no harm: Rng::weighted() works with the real total, and the first
// area gets 30 in 103.
const int kAreaWeights[] = {30, 7, 6, 7, 5, 7, 4, 5, 4, 4, 8, 3, 3, 4, 4, 2};

// The last mode must stay last: fillBookings() cuts the final weight off for places that take no
// holiday cheques.
const char *const kPaymentModes[] = {"Készpénz", "Átutalás", "Bankkártya", "SZÉP-kártya", "Üdülési csekk"};
// Weights of the payment modes, adding up to 100, or to 95 once the last one is cut off.
const int kPaymentWeights[] = {25, 40, 15, 15, 5};

// A post code with its town and the area the town is counted to.
struct PostCode
{
    const char *code;
    const char *city;
    // NoArea marks a town outside the listed areas. Such a town is never drawn as a domestic
    // place's own address, but it does turn up for guests and for mailing addresses, which are
    // picked from the whole list.
    Area area;
};

// The position of a row here is the post code index used throughout Generator. A town with several
// codes has several rows, such as Eger under 3300 and 3301, and is drawn that much more often
// where the pick is even. Each Area other than NoArea has at least one row.
const PostCode kPostCodes[] = {
    {"8230", "Balatonfüred", Balaton}, {"8237", "Tihany", Balaton}, {"8220", "Balatonalmádi", Balaton},
    {"8174", "Balatonkenese", Balaton}, {"8175", "Balatonfűzfő", Balaton}, {"8171", "Balatonvilágos", Balaton},
    {"8226", "Alsóörs", Balaton}, {"8227", "Felsőörs", Balaton}, {"8229", "Csopak", Balaton},
    {"8241", "Aszófő", Balaton}, {"8243", "Balatonakali", Balaton}, {"8251", "Zánka", Balaton},
    {"8252", "Balatonszepezd", Balaton}, {"8253", "Révfülöp", Balaton}, {"8254", "Kővágóörs", Balaton},
    {"8255", "Balatonrendes", Balaton}, {"8256", "Ábrahámhegy", Balaton}, {"8261", "Badacsonytomaj", Balaton},
    {"8313", "Balatongyörök", Balaton}, {"8314", "Vonyarcvashegy", Balaton}, {"8315", "Gyenesdiás", Balaton},
    {"8360", "Keszthely", Balaton}, {"8600", "Siófok", Balaton}, {"8621", "Zamárdi", Balaton},
    {"8623", "Balatonföldvár", Balaton}, {"8624", "Balatonszárszó", Balaton}, {"8636", "Balatonszemes", Balaton},
    {"8638", "Balatonlelle", Balaton}, {"8630", "Balatonboglár", Balaton}, {"8640", "Fonyód", Balaton},
    {"8646", "Balatonfenyves", Balaton}, {"8647", "Balatonmáriafürdő", Balaton},
    {"8648", "Balatonkeresztúr", Balaton},

    {"3200", "Gyöngyös", Matra}, {"3231", "Gyöngyössolymos", Matra}, {"3232", "Mátrafüred", Matra},
    {"3234", "Mátraszentimre", Matra}, {"3240", "Parád", Matra}, {"3245", "Recsk", Matra},
    {"3250", "Pétervására", Matra}, {"3060", "Pásztó", Matra},

    {"3300", "Eger", Bukk}, {"3301", "Eger", Bukk}, {"3324", "Felsőtárkány", Bukk},
    {"3346", "Bélapátfalva", Bukk}, {"3348", "Szilvásvárad", Bukk}, {"3400", "Mezőkövesd", Bukk},
    {"3413", "Cserépfalu", Bukk}, {"3414", "Bükkzsérc", Bukk}, {"3517", "Miskolc", Bukk},
    {"3519", "Miskolc", Bukk}, {"3554", "Bükkaranyos", Bukk},

    {"8380", "Hévíz", Heviz}, {"8372", "Cserszegtomaj", Heviz}, {"8371", "Nemesbük", Heviz},
    {"8749", "Zalakaros", Heviz},

    {"9400", "Sopron", Sopron}, {"9401", "Sopron", Sopron}, {"9421", "Fertőrákos", Sopron},
    {"9423", "Ágfalva", Sopron}, {"9431", "Fertőd", Sopron}, {"9435", "Sarród", Sopron},
    {"9444", "Fertőszentmiklós", Sopron}, {"9485", "Nagycenk", Sopron}, {"9495", "Kópháza", Sopron},

    {"2000", "Szentendre", Dunakanyar}, {"2011", "Budakalász", Dunakanyar}, {"2013", "Pomáz", Dunakanyar},
    {"2016", "Leányfalu", Dunakanyar}, {"2017", "Pócsmegyer", Dunakanyar}, {"2021", "Tahitótfalu", Dunakanyar},
    {"2023", "Dunabogdány", Dunakanyar}, {"2024", "Kisoroszi", Dunakanyar}, {"2025", "Visegrád", Dunakanyar},
    {"2027", "Dömös", Dunakanyar}, {"2028", "Pilismarót", Dunakanyar}, {"2500", "Esztergom", Dunakanyar},
    {"2600", "Vác", Dunakanyar}, {"2621", "Verőce", Dunakanyar}, {"2623", "Kismaros", Dunakanyar},
    {"2626", "Nagymaros", Dunakanyar}, {"2627", "Zebegény", Dunakanyar}, {"2628", "Szob", Dunakanyar},

    {"9941", "Őriszentpéter", Orseg}, {"9942", "Szalafő", Orseg}, {"9943", "Kondorfa", Orseg},
    {"9944", "Bajánsenye", Orseg}, {"9946", "Magyarszombatfa", Orseg}, {"9970", "Szentgotthárd", Orseg},
    {"9900", "Körmend", Orseg},

    {"5350", "Tiszafüred", Tiszato}, {"3388", "Poroszló", Tiszato}, {"3384", "Kisköre", Tiszato},
    {"3385", "Tiszanána", Tiszato}, {"3386", "Sarud", Tiszato}, {"3387", "Újlőrincfalva", Tiszato},
    {"5241", "Abádszalók", Tiszato},

    {"2481", "Velence", Velence}, {"2483", "Gárdony", Velence}, {"2484", "Gárdony", Velence},
    {"8095", "Pákozd", Velence}, {"8096", "Sukoró", Velence}, {"2475", "Kápolnásnyék", Velence},

    {"3910", "Tokaj", Tokaj}, {"3909", "Mád", Tokaj}, {"3915", "Tarcal", Tokaj},
    {"3916", "Bodrogkeresztúr", Tokaj}, {"3907", "Tállya", Tokaj}, {"3934", "Tolcsva", Tokaj},
    {"3900", "Szerencs", Tokaj}, {"3950", "Sárospatak", Tokaj}, {"3980", "Sátoraljaújhely", Tokaj},

    {"1011", "Budapest", Budapest}, {"1013", "Budapest", Budapest}, {"1014", "Budapest", Budapest},
    {"1015", "Budapest", Budapest}, {"1016", "Budapest", Budapest}, {"1021", "Budapest", Budapest},
    {"1024", "Budapest", Budapest}, {"1027", "Budapest", Budapest}, {"1032", "Budapest", Budapest},
    {"1036", "Budapest", Budapest}, {"1039", "Budapest", Budapest}, {"1042", "Budapest", Budapest},
    {"1044", "Budapest", Budapest}, {"1051", "Budapest", Budapest}, {"1052", "Budapest", Budapest},
    {"1053", "Budapest", Budapest}, {"1054", "Budapest", Budapest}, {"1055", "Budapest", Budapest},
    {"1061", "Budapest", Budapest}, {"1062", "Budapest", Budapest}, {"1064", "Budapest", Budapest},
    {"1066", "Budapest", Budapest}, {"1071", "Budapest", Budapest}, {"1073", "Budapest", Budapest},
    {"1074", "Budapest", Budapest}, {"1077", "Budapest", Budapest}, {"1081", "Budapest", Budapest},
    {"1082", "Budapest", Budapest}, {"1083", "Budapest", Budapest}, {"1085", "Budapest", Budapest},
    {"1088", "Budapest", Budapest}, {"1091", "Budapest", Budapest}, {"1092", "Budapest", Budapest},
    {"1094", "Budapest", Budapest}, {"1095", "Budapest", Budapest}, {"1101", "Budapest", Budapest},
    {"1106", "Budapest", Budapest}, {"1111", "Budapest", Budapest}, {"1113", "Budapest", Budapest},
    {"1114", "Budapest", Budapest}, {"1117", "Budapest", Budapest}, {"1118", "Budapest", Budapest},
    {"1121", "Budapest", Budapest}, {"1122", "Budapest", Budapest}, {"1123", "Budapest", Budapest},
    {"1126", "Budapest", Budapest}, {"1131", "Budapest", Budapest}, {"1132", "Budapest", Budapest},
    {"1134", "Budapest", Budapest}, {"1137", "Budapest", Budapest}, {"1138", "Budapest", Budapest},
    {"1141", "Budapest", Budapest}, {"1145", "Budapest", Budapest}, {"1146", "Budapest", Budapest},
    {"1148", "Budapest", Budapest}, {"1151", "Budapest", Budapest}, {"1155", "Budapest", Budapest},
    {"1161", "Budapest", Budapest}, {"1165", "Budapest", Budapest}, {"1171", "Budapest", Budapest},
    {"1181", "Budapest", Budapest}, {"1183", "Budapest", Budapest}, {"1191", "Budapest", Budapest},
    {"1195", "Budapest", Budapest}, {"1201", "Budapest", Budapest}, {"1203", "Budapest", Budapest},
    {"1211", "Budapest", Budapest}, {"1212", "Budapest", Budapest}, {"1221", "Budapest", Budapest},
    {"1222", "Budapest", Budapest}, {"1225", "Budapest", Budapest}, {"1238", "Budapest", Budapest},

    {"7621", "Pécs", Mecsek}, {"7622", "Pécs", Mecsek}, {"7624", "Pécs", Mecsek}, {"7625", "Pécs", Mecsek},
    {"7626", "Pécs", Mecsek}, {"7300", "Komló", Mecsek}, {"7677", "Orfű", Mecsek},
    {"7678", "Abaliget", Mecsek}, {"7694", "Hosszúhetény", Mecsek}, {"7720", "Pécsvárad", Mecsek},

    {"7773", "Villány", Villany}, {"7772", "Villánykövesd", Villany}, {"7800", "Siklós", Villany},
    {"7815", "Harkány", Villany}, {"7700", "Mohács", Villany},

    {"4200", "Hajdúszoboszló", Hajdusag}, {"4024", "Debrecen", Hajdusag}, {"4025", "Debrecen", Hajdusag},
    {"4026", "Debrecen", Hajdusag}, {"4027", "Debrecen", Hajdusag}, {"4028", "Debrecen", Hajdusag},
    {"4029", "Debrecen", Hajdusag}, {"4032", "Debrecen", Hajdusag}, {"4080", "Hajdúnánás", Hajdusag},
    {"4087", "Hajdúdorog", Hajdusag}, {"4220", "Hajdúböszörmény", Hajdusag}, {"4181", "Nádudvar", Hajdusag},
    {"4066", "Tiszacsege", Hajdusag}, {"4090", "Polgár", Hajdusag},

    {"6720", "Szeged", DelAlfold}, {"6721", "Szeged", DelAlfold}, {"6722", "Szeged", DelAlfold},
    {"6724", "Szeged", DelAlfold}, {"6725", "Szeged", DelAlfold}, {"6726", "Szeged", DelAlfold},
    {"6750", "Algyő", DelAlfold}, {"6760", "Kistelek", DelAlfold}, {"6800", "Hódmezővásárhely", DelAlfold},
    {"6900", "Makó", DelAlfold}, {"6600", "Szentes", DelAlfold}, {"6640", "Csongrád", DelAlfold},
    {"5700", "Gyula", DelAlfold}, {"5600", "Békéscsaba", DelAlfold}, {"5900", "Orosháza", DelAlfold},
    {"5540", "Szarvas", DelAlfold}, {"5500", "Gyomaendrőd", DelAlfold}, {"6000", "Kecskemét", DelAlfold},
    {"6060", "Tiszakécske", DelAlfold}, {"6100", "Kiskunfélegyháza", DelAlfold},
    {"6120", "Kiskunmajsa", DelAlfold}, {"6200", "Kiskőrös", DelAlfold}, {"6300", "Kalocsa", DelAlfold},
    {"6400", "Kiskunhalas", DelAlfold}, {"6500", "Baja", DelAlfold},

    {"3758", "Jósvafő", Aggtelek}, {"3759", "Aggtelek", Aggtelek}, {"3763", "Bódvaszilas", Aggtelek},
    {"3780", "Edelény", Aggtelek}, {"3700", "Kazincbarcika", Aggtelek},

    {"8000", "Székesfehérvár", NoArea}, {"8060", "Mór", NoArea}, {"8100", "Várpalota", NoArea},
    {"8130", "Enying", NoArea}, {"8200", "Veszprém", NoArea}, {"8300", "Tapolca", NoArea},
    {"8400", "Ajka", NoArea}, {"8500", "Pápa", NoArea}, {"8660", "Tab", NoArea}, {"8700", "Marcali", NoArea},
    {"8800", "Nagykanizsa", NoArea}, {"8900", "Zalaegerszeg", NoArea}, {"8960", "Lenti", NoArea},
    {"8790", "Zalaszentgrót", NoArea}, {"9021", "Győr", NoArea}, {"9022", "Győr", NoArea},
    {"9023", "Győr", NoArea}, {"9024", "Győr", NoArea}, {"9200", "Mosonmagyaróvár", NoArea},
    {"9300", "Csorna", NoArea}, {"9500", "Celldömölk", NoArea}, {"9600", "Sárvár", NoArea},
    {"9700", "Szombathely", NoArea}, {"9730", "Kőszeg", NoArea}, {"9737", "Bük", NoArea},
    {"2040", "Budaörs", NoArea}, {"2100", "Gödöllő", NoArea}, {"2120", "Dunakeszi", NoArea},
    {"2200", "Monor", NoArea}, {"2300", "Ráckeve", NoArea}, {"2310", "Szigetszentmiklós", NoArea},
    {"2400", "Dunaújváros", NoArea}, {"2700", "Cegléd", NoArea}, {"2730", "Albertirsa", NoArea},
    {"2800", "Tatabánya", NoArea}, {"2890", "Tata", NoArea}, {"2900", "Komárom", NoArea},
    {"3000", "Hatvan", NoArea}, {"3070", "Bátonyterenye", NoArea}, {"3100", "Salgótarján", NoArea},
    {"3390", "Füzesabony", NoArea}, {"3500", "Miskolc", NoArea}, {"3600", "Ózd", NoArea},
    {"4100", "Berettyóújfalu", NoArea}, {"4150", "Püspökladány", NoArea}, {"4400", "Nyíregyháza", NoArea},
    {"4431", "Nyíregyháza", NoArea}, {"4600", "Kisvárda", NoArea}, {"4700", "Mátészalka", NoArea},
    {"4900", "Fehérgyarmat", NoArea}, {"5000", "Szolnok", NoArea}, {"5100", "Jászberény", NoArea},
    {"5300", "Karcag", NoArea}, {"5400", "Mezőtúr", NoArea}, {"7030", "Paks", NoArea},
    {"7090", "Tamási", NoArea}, {"7100", "Szekszárd", NoArea}, {"7200", "Dombóvár", NoArea},
    {"7400", "Kaposvár", NoArea}, {"7500", "Nagyatád", NoArea}, {"7570", "Barcs", NoArea},
    {"7900", "Szigetvár", NoArea}, {"7960", "Sellye", NoArea},
};

// An address across the border, with the area its place is still counted to.
struct Abroad
{
    const char *country;
    const char *code;
    const char *city;
    Area area;
};
// These codes are not written to the `irsz` table. A code may also exist at home, as 7100 does for
// Szekszárd, so it identifies a town only together with the country.
const Abroad kAbroad[] = {
    {"A", "7100", "Nezsider", Sopron},     {"A", "7000", "Kismarton", Sopron},
    {"A", "7141", "Pomogy", Sopron},       {"SK", "94301", "Párkány", Dunakanyar},
    {"SK", "94501", "Komárom", NoArea},    {"SK", "92901", "Dunaszerdahely", NoArea},
    {"SK", "93101", "Somorja", NoArea},    {"RO", "535600", "Székelyudvarhely", NoArea},
    {"RO", "530110", "Csíkszereda", NoArea},
};

// Used for people, for some place names and for the names of owners' companies.
const char *const kSurnames[] = {
    "Nagy",    "Kovács",   "Tóth",     "Szabó",    "Horváth",  "Varga",    "Kiss",     "Molnár",  "Németh",
    "Farkas",  "Balogh",   "Papp",     "Takács",   "Juhász",   "Lakatos",  "Mészáros", "Oláh",    "Simon",
    "Rácz",    "Fekete",   "Szilágyi", "Török",    "Fehér",    "Balázs",   "Gál",      "Kis",     "Szűcs",
    "Kocsis",  "Pintér",   "Fodor",    "Szalai",   "Sipos",    "Magyar",   "Lukács",   "Gulyás",  "Bíró",
    "Király",  "László",   "Katona",   "Jakab",    "Sándor",   "Boros",    "Fazekas",  "Kelemen", "Antal",
    "Orbán",   "Somogyi",  "Vincze",   "Veres",    "Hegedűs",  "Deák",     "Budai",    "Bálint",  "Pál",
    "Illés",   "Vass",     "Szőke",    "Fábián",   "Vörös",    "Lengyel",  "Bognár",   "Bodnár",  "Jónás",
    "Hajdu",   "Halász",   "Máté",     "Székely",  "Gáspár",   "Kozma",    "Pásztor",  "Bakos",   "Dudás",
    "Major",   "Orosz",    "Virág",    "Barta",    "Vida",     "Soós",     "Ábrahám",  "Ács",     "Érsek",
    "Ördög",   "Őri",      "Újvári",   "Csonka",   "Csizmadia", "Zsoldos", "Zsigmond", "Szekeres", "Gyurkó",
    "Nyári",   "Erdős",    "Ónodi",    "Ulrich",   "Iványi",   "Cseh",     "Dobos",    "Ember",   "Zentai",
};
const char *const kMaleNames[] = {
    "László", "István", "József", "János",  "Zoltán", "Sándor", "Gábor",  "Ferenc", "Attila", "Péter",
    "Tamás",  "Zsolt",  "Tibor",  "András", "Csaba",  "Imre",   "Lajos",  "György", "Balázs", "Gyula",
    "Mihály", "Róbert", "Károly", "Norbert", "Dániel", "Ádám",  "Bence",  "Máté",   "Levente", "Dávid",
    "Ákos",   "Árpád",  "Ödön",   "Endre",  "Ernő",   "Kristóf", "Márton", "Gergely", "Viktor", "Botond",
};
const char *const kFemaleNames[] = {
    "Mária",  "Erzsébet", "Katalin", "Éva",     "Ilona",    "Anna",   "Zsuzsanna", "Margit", "Judit",
    "Ágnes",  "Andrea",   "Erika",   "Krisztina", "Julianna", "Irén", "Eszter",    "Mónika", "Edit",
    "Gabriella", "Anita", "Szilvia", "Tímea",   "Nikolett", "Zsófia", "Réka",      "Emese",  "Orsolya",
    "Dóra",   "Boglárka", "Csilla",  "Enikő",   "Ildikó",   "Hajnalka", "Noémi",   "Petra",  "Veronika",
};
// Short forms that places take their names from.
const char *const kPlaceGivenNames[] = {
    "Anna",  "Éva",   "Zsófi", "Kata",  "Eszter", "Bálint", "Ábel",  "Irma",   "Juliska", "Margit",
    "Ilona", "Ödön",  "Ottó",  "Csenge", "Szonja", "Lili",  "Dorka", "Emma",   "Flóra",   "Gizella",
    "Hanna", "Ida",   "Réka",  "Teréz", "Vilma",  "Zsuzsa", "Borbála", "Rozália", "Piroska", "Etelka",
    "Yvette", "Ulrika",
};
const char *const kPlaceNouns[] = {
    "Napfény",   "Szivárvány", "Csillag",   "Holdfény",  "Szellő",     "Tölgy",     "Fenyő",      "Hárs",
    "Nyárfa",    "Diófa",      "Akác",      "Platán",    "Fűzfa",      "Szőlőhegy", "Malom",      "Patak",
    "Forrás",    "Rózsa",      "Liliom",    "Levendula", "Ibolya",     "Jázmin",    "Orgona",     "Pipacs",
    "Gyöngyvirág", "Zsálya",   "Őzike",     "Fecske",    "Gólya",      "Hattyú",    "Sas",        "Szarvas",
    "Mókus",     "Kert",       "Lugas",     "Udvarház",  "Domb",       "Völgy",     "Liget",      "Öböl",
    "Part",      "Sziget",     "Vitorla",   "Horgony",   "Tavirózsa",  "Borostyán", "Ékszerdoboz", "Álom",
    "Éden",      "Oázis",      "Panoráma",  "Kilátó",    "Ösvény",     "Csermely",  "Bástya",     "Kagyló",
    "Nádas",     "Zsombék",    "Harangláb", "Mandula",   "Barack",     "Cseresznye", "Meggyfa",   "Somfa",
    "Cédrus",    "Margaréta",  "Napraforgó", "Kankalin", "Harmat",     "Hajnal",    "Alkony",     "Délibáb",
    "Szélmalom", "Vízimalom",  "Présház",   "Kemence",   "Tulipán",    "Égbolt",    "Őrház",      "Őszirózsa",
    "Balzsam",   "Ugar",       "Iringó",    "Kristály",   "Dália",     "Andalgó",    "Édenkert",
};
const char *const kPlaceAdjectives[] = {
    "Öreg",   "Kis",    "Régi",   "Új",      "Fehér",    "Kék",     "Zöld",   "Arany",  "Ezüst",
    "Csendes", "Árnyas", "Édes",  "Napos",   "Vidám",    "Szép",    "Hegyi",  "Tóparti", "Erdei",
    "Tündér", "Vadregényes", "Úri", "Őszi",  "Zsongó",   "Nyári",   "Csobogó", "Szelíd", "Ékes",
    "Ősi",    "Ünnepi", "Ízes",   "Dombtetői", "Hűs",    "Bűvös",   "Gyöngyös", "Szunyókáló", "Ezerjó",
};
const char *const kStreets[] = {
    "Petőfi Sándor utca", "Kossuth Lajos utca", "Rákóczi út",      "Ady Endre utca",     "Dózsa György út",
    "Jókai Mór utca",     "Arany János utca",   "Fő utca",         "Béke utca",          "Szabadság tér",
    "Széchenyi István utca", "Táncsics Mihály utca", "Bajcsy-Zsilinszky utca", "Vörösmarty utca", "Deák Ferenc utca",
    "Hunyadi János utca", "Mátyás király utca", "Zrínyi Miklós utca", "Rózsa utca",      "Tó utca",
    "Part utca",          "Strand utca",        "Hegyalja utca",   "Szőlőhegy utca",     "Erdősor",
    "Akácfa utca",        "Honvéd utca",        "Kazinczy utca",   "Munkácsy Mihály utca", "Bem József utca",
    "Liget utca",         "Virág utca",         "Ybl Miklós utca", "Öreghegy utca",      "Újtelep utca",
    "Csokonai utca",      "Zöldfa utca",        "Szent István tér", "Templom utca",      "Iskola utca",
};
const char *const kMailDomains[] = {"gmail.com",  "freemail.hu", "citromail.hu", "t-online.hu",
                                    "outlook.hu", "yahoo.com",   "hotmail.com",  "vipmail.hu"};
// Left as plain C strings, because they go straight into snprintf() through %s.
const char *const kMobilePrefixes[] = {"20", "30", "70", "31"};
// Budapest's area code 1 is not in this list, since landline() writes those numbers in a layout of
// their own.
const char *const kAreaCodes[] = {"87", "84", "37", "36", "99", "26", "94", "59", "47", "72", "52", "62", "33", "83"};
// The three digits an account number starts with; bankAccount() copies exactly three characters
// from an entry.
const char *const kBankPrefixes[] = {"117", "104", "109", "120", "116", "107", "101", "103"};

// Month and day in five characters, a one-digit month padded with a blank or with a zero, as
// hand-typed data would have it. The start and the end are drawn independently, which works
// because the latest start is 1 June and the earliest end is 31 August. A repeated entry is drawn
// more often.
const char *const kSeasonFrom[] = {" 4.01", " 4.15", " 5.01", " 5.01", " 5.15", " 6.01", "06.01", " 3.15"};
const char *const kSeasonTo[] = {" 9.15", " 9.30", "09.30", "10.15", "10.31", " 8.31", "11.01"};

const char *const kPlaceRemarks[] = {
    "Kutya bevihető, előzetes egyeztetés alapján.",
    "Idegenforgalmi adó a helyszínen fizetendő.",
    "Szezonon kívül csak hétvégén van nyitva.",
    "A tulajdonos németül és angolul is beszél.",
    "Előleg 30%, a foglalás visszaigazolása után.",
    "Parkolás az udvarban díjtalan.",
    "Főszezonban legalább 3 éjszakára foglalható.",
    "Érkezés 14 órától, távozás 10 óráig.",
    "A kulcsot a szomszédban kell átvenni, ha a tulajdonos nincs otthon.",
    "Csoportoknak kedvezmény egyeztetés szerint.",
    "Dohányozni csak a teraszon lehet.",
    "Számlát a tulajdonos ad, jutalékszámla havonta.",
};
const char *const kServices[] = {
    "reggeli",          "félpanzió",         "wifi",              "zárt parkoló",       "kerti grill",
    "szauna",           "medence",           "kerékpárkölcsönzés", "horgászási lehetőség", "játszótér",
    "légkondicionálás", "bográcsozási lehetőség", "strand 200 m-re", "háziállat bevihető", "akadálymentes szoba",
    "pingpongasztal",   "borkóstoló",        "jakuzzi",           "saját stég",         "kenukölcsönzés",
    "lovaglási lehetőség", "gyerekágy kérésre", "mosógép",        "teljesen felszerelt konyha", "terasz",
};
const char *const kBookerRemarks[] = {
    "Törzsvendég.", "Számlát kér cégnévre.", "Csak e-mailben érhető el.", "Kisállattal érkezik.",
    "Este 18 óra után hívható.", "Nagycsaládos, kedvezményt kért.", "Német nyelvű levelezést kér.",
};
const char *const kBookingRemarks[] = {
    "Késői érkezés, kb. 21 óra.", "Pótágy szükséges.",       "Babaágyat kérnek.",
    "Kutyával érkeznek.",          "Félpanzióval.",           "Születésnapi meglepetés, tortát kérnek.",
    "Az előleg átutalva.",         "Földszinti szobát kérnek.", "Vegetáriánus étkezés.",
    "Korábbi érkezés egyeztetve, 11 óra.",
};
// A short heading and the longer text that belongs to it; both are chosen by one index, so they
// stay together.
struct NotePair
{
    const char *brief;
    const char *text;
};
const NotePair kNotes[] = {
    {"Árlista frissítve", "Megküldték a jövő évi árlistát, az árak átlagosan 8%-kal emelkednek."},
    {"Telefonon egyeztetve", "A tulajdonossal telefonon egyeztettünk a nyári szabad szobákról."},
    {"Szerződés megújítva", "Az együttműködési szerződést egy évre meghosszabbítottuk."},
    {"Jutalék módosítása", "A jutalék mértékét közös megegyezéssel módosítottuk."},
    {"Új fényképek", "Új fényképek érkeztek a felújított szobákról, feltöltésre várnak."},
    {"Vendégpanasz", "Vendég panasza: a fürdőszoba nem volt tiszta érkezéskor.\nA tulajdonost értesítettük."},
    {"Helyszíni bejárás", "Helyszíni bejárás megtörtént, a szálláshely rendezett, ajánlható."},
    {"Szezonnyitás", "A szálláshely május 1-jén nyit, addig csak csoportokat fogadnak."},
    {"Bankszámlaszám változott", "A tulajdonos új bankszámlaszámot adott meg, az adatlapon javítva."},
    {"E-mailben megkeresve", "Ajánlatkérést küldtünk a szeptemberi csoportos foglaláshoz."},
    {"Visszahívást kért", "A tulajdonos visszahívást kért a kiadatlan hétvégék miatt."},
    {"Felújítás", "Téli felújítás miatt január és február között zárva."},
    {"Tulajdonosváltás", "Új tulajdonos, a kapcsolattartó változatlan."},
    {"Idegenforgalmi adó", "Az idegenforgalmi adó 450 Ft/fő/éj, a helyszínen fizetendő."},
};

// Weights for nights 1..14, adults 1..6 and children 0..4.
const int kNightWeights[] = {8, 18, 14, 12, 9, 7, 14, 4, 3, 3, 2, 2, 1, 3};
// Entry i is the weight of i + 1 adults: 55 bookings in 100 are for two.
const int kAdultWeights[] = {10, 55, 12, 15, 4, 4};
// Entry i is the weight of i children, zero included, so nothing is added to the drawn index.
const int kChildWeights[] = {55, 18, 18, 7, 2};
// Picked evenly, so repeating a value is what weights it: five entries of nine mean no discount.
const double kDiscounts[] = {0, 0, 0, 0, 0, 0.05, 0.075, 0.1, 0.15};
// Percent of the fee paid in advance, for bookings that have a deposit.
const int kDepositPercents[] = {20, 25, 30, 40, 50};
// Commission in percent. Of ten entries 10 stands three times and 12 twice, so those rates are the
// most frequent.
const double kRates[] = {8, 10, 10, 12, 12.5, 15, 7.5, 9, 10, 12};

// Takes the array by reference so that N is deduced from it; a plain pointer would not compile
// here, which keeps the length right when a list grows.
template <std::size_t N>
QStringList strings(const char *const (&items)[N])
{
    QStringList out;
    out.reserve(qsizetype(N));
    for (const char *s : items)
        out.append(QString::fromUtf8(s));
    return out;
}

// ---------------------------------------------------------------------------

// One stream of numbers per table, so that a change in one table's rows does
// not change the rows of the others.
class Rng
{
public:
    // The product wraps at 32 bits. Because the multiplier is odd, two different stream numbers
    // give two different products and so two different generator seeds for the same `seed`.
    Rng(quint32 seed, quint32 stream) : m_gen(seed ^ (stream * 0x9E3779B9u)) {}

    quint32 next() { return quint32(m_gen()); }
    // Scales a 32-bit number to 0..n-1 by a multiplication and a shift, without a modulo: with n =
    // 10 the draw 0x80000000 gives 5 and the highest draw gives 9. The result depends only on
    // mt19937, whose output the standard fixes, whereas the standard distributions may differ
    // between libraries. `n` must be positive; 0 yields 0, which is no valid index into an empty
    // list.
    int below(int n) { return int((quint64(next()) * quint64(n)) >> 32); }
    // Both ends are included, and `hi` must not be less than `lo`.
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    // From 0 up to but not including 1: the highest draw is divided by 2^32, one more than itself.
    // skewed() and the arrival draw in fillBookings() build on the 1 being left out.
    double unit() { return next() * (1.0 / 4294967296.0); }
    // Uses up one number whatever the outcome. With p = 0 it is never true, with p = 1 always.
    bool chance(double p) { return unit() < p; }
    // Works on C arrays and on Qt lists alike and returns a reference into `list`, which must be
    // non-empty and outlive the use of the result.
    template <typename List>
    const auto &pick(const List &list)
    {
        return list[below(int(std::size(list)))];
    }
    // Picks an index in proportion to its weight by walking through the weights and subtracting
    // each one passed. With {25, 40, 15, 15, 5} and r = 70: 70 - 25 = 45, 45 - 40 = 5, and 5 is
    // below 15, so the result is 2. The weights must not be negative and their sum must be
    // positive.
    int weighted(std::span<const int> weights)
    {
        int total = std::accumulate(weights.begin(), weights.end(), 0);
        int r = below(total);
        for (std::size_t i = 0; i < weights.size(); ++i) {
            if (r < weights[i])
                return int(i);
            r -= weights[i];
        }
        // Not reached with a positive sum, since r is then smaller than the weights together.
        return int(weights.size()) - 1;
    }
    // 0..n-1, the low end far more often: a few places and guests are popular.
    int skewed(int n, double exponent) { return std::min(n - 1, int(n * std::pow(unit(), exponent))); }

private:
    std::mt19937 m_gen;
};

// The numbers go into the seed, so renumbering a stream changes its table's rows for every seed; a
// new stream belongs at the end. Counting starts at 1 because stream 0 would leave the seed as it
// is.
enum Stream : quint32 { CodeStream = 1, BookerStream, BookingStream, PlaceFactStream, PlaceStream, NoteStream };

// A prepared INSERT bound by position, run once per row.
class Insert
{
public:
    // Builds one placeholder per column: three columns give "VALUES (?,?,?)". Names are put in as
    // they stand, without quoting. A failed prepare is only remembered here and comes out at the
    // first exec().
    Insert(QSqlDatabase &db, const QString &table, const QStringList &columns) : m_query(db), m_table(table)
    {
        m_ok = m_query.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                   .arg(table, columns.join(QLatin1Char(',')),
                                        QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(','))));
    }
    // `position` counts from 0 in the order of the constructor's columns. A bound value stays
    // bound for the next row, so callers set each column on each row and pass a null QVariant
    // where the column is to stay empty.
    void set(int position, const QVariant &value) { m_query.bindValue(position, value); }
    bool exec(QString *error)
    {
        // After a failed prepare the query is not run, so lastError() below still holds the reason
        // the prepare failed.
        if (m_ok && m_query.exec())
            return true;
        // The caller may pass null when it does not want the text.
        if (error)
            *error = QStringLiteral("A mintaadatok írása nem sikerült (%1): %2")
                         .arg(m_table, m_query.lastError().text());
        return false;
    }

private:
    QSqlQuery m_query;
    QString m_table;
    bool m_ok = false;
};

// Lower-case ASCII letters and digits only, for e-mail and web addresses.
QString slug(const QString &text)
{
    // Splits an accented letter into its base letter and combining marks. The loop below keeps the
    // letter and drops the marks, along with blanks, hyphens and dots: "Őri" becomes "ori" and
    // "Villa Éva" becomes "villaeva".
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(decomposed.size());
    for (QChar c : decomposed) {
        const char16_t u = c.unicode();
        if ((u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9'))
            out.append(c);
        else if (u >= u'A' && u <= u'Z')
            out.append(QChar(u + 32));
    }
    return out;
}

// Lists and helpers shared by the tables of one fill.
class Generator
{
public:
    // Converts the literals once per fill, so that drawing a row copies shared QStrings instead of
    // decoding UTF-8 again.
    explicit Generator(QDate today)
        : m_today(today),
          m_surnames(strings(kSurnames)),
          m_maleNames(strings(kMaleNames)),
          m_femaleNames(strings(kFemaleNames)),
          m_placeGivenNames(strings(kPlaceGivenNames)),
          m_placeNouns(strings(kPlaceNouns)),
          m_placeAdjectives(strings(kPlaceAdjectives)),
          m_streets(strings(kStreets)),
          m_mailDomains(strings(kMailDomains)),
          m_seasonFrom(strings(kSeasonFrom)),
          m_seasonTo(strings(kSeasonTo)),
          m_placeRemarks(strings(kPlaceRemarks)),
          m_services(strings(kServices)),
          m_bookerRemarks(strings(kBookerRemarks)),
          m_bookingRemarks(strings(kBookingRemarks))
    {
        // m_postCodes and m_cities grow in step with kPostCodes, so one index means the same town
        // in the three of them. fillCodeLists() counts over kPostCodes and reads through these
        // lists on that basis.
        for (const PostCode &p : kPostCodes) {
            m_postCodes.append(QString::fromLatin1(p.code));
            m_cities.append(QString::fromUtf8(p.city));
            // Stores the index of the row just appended, hence the size less one.
            m_byArea[p.area].push_back(int(m_postCodes.size()) - 1);
        }
        // One row of three words per type, in the order of kTypes; placeName() looks the row up by
        // type index.
        for (const auto &words : kTypeWords)
            m_typeWords.append(QStringList{QString::fromUtf8(words[0]), QString::fromUtf8(words[1]),
                                           QString::fromUtf8(words[2])});
        for (const NotePair &n : kNotes) {
            m_noteBriefs.append(QString::fromUtf8(n.brief));
            m_noteTexts.append(QString::fromUtf8(n.text));
        }
    }

    QDate today() const { return m_today; }

    // The parts are kept beside the full name because e-mail addresses and company names are built
    // from them, without a title or a second given name.
    struct Person
    {
        QString surname;
        QString given;
        QString full;
    };
    // Draws a name in Hungarian order, surname first. The number of draws varies, because the
    // second given name is drawn only for one person in twenty.
    Person person(Rng &rng)
    {
        Person p;
        p.surname = rng.pick(m_surnames);
        // Kept for the whole function so that a second given name comes from the same list as the
        // first.
        const bool female = rng.chance(0.5);
        p.given = female ? rng.pick(m_femaleNames) : rng.pick(m_maleNames);
        p.full = p.surname + QLatin1Char(' ') + p.given;
        if (rng.chance(0.05))
            p.full += QLatin1Char(' ') + (female ? rng.pick(m_femaleNames) : rng.pick(m_maleNames));
        // The title goes into `full` alone, so it does not show up in an e-mail address built from
        // the same person.
        if (rng.chance(0.03))
            p.full.prepend(QStringLiteral("Dr. "));
        return p;
    }

    // The part before the @ is the given name, a dot and the surname, both through slug(): "Éva"
    // and "Őri" give "eva.ori", and two times in five a number from 1 to 99 follows, as in
    // "eva.ori17".
    QString email(Rng &rng, const Person &p)
    {
        QString local = slug(p.given) + QLatin1Char('.') + slug(p.surname);
        if (rng.chance(0.4))
            local += QString::number(rng.between(1, 99));
        return local + QLatin1Char('@') + rng.pick(m_mailDomains);
    }

    // "+36 30 123 4567"; now and then typed the domestic way.
    QString mobile(Rng &rng)
    {
        char buf[32];
        const char *prefix = rng.pick(kMobilePrefixes);
        const int a = rng.between(100, 999);
        // Zero is allowed; the format pads to four digits, so 7 is written as 0007.
        const int b = rng.between(0, 9999);
        if (rng.chance(0.15))
            std::snprintf(buf, sizeof buf, "06-%s-%03d-%04d", prefix, a, b);
        else
            std::snprintf(buf, sizeof buf, "+36 %s %03d %04d", prefix, a, b);
        return QString::fromLatin1(buf);
    }

    // Seven digits after area code 1 for Budapest, six after a two-digit area code elsewhere. That
    // code is drawn on its own and is not matched to the town of the row.
    QString landline(Rng &rng, bool budapest)
    {
        char buf[32];
        if (budapest)
            std::snprintf(buf, sizeof buf, "+36 1 %03d %04d", rng.between(200, 999), rng.between(0, 9999));
        else
            std::snprintf(buf, sizeof buf, "+36 %s %03d %03d", rng.pick(kAreaCodes), rng.between(200, 999),
                          rng.between(0, 999));
        return QString::fromLatin1(buf);
    }

    // Gives for example "Rózsa utca 12." or, about one time in twelve, "Rózsa utca 12/B." with a
    // letter from A to C.
    QString street(Rng &rng)
    {
        QString s = rng.pick(m_streets) + QLatin1Char(' ') + QString::number(rng.between(1, 120));
        if (rng.chance(0.08))
            s += QStringLiteral("/") + QChar(u'A' + rng.below(3));
        return s + QLatin1Char('.');
    }

    // Three groups of eight digits, each group's last digit the 9-7-3-1 check digit.
    static QString bankAccount(Rng &rng)
    {
        // 24 digits and the terminator. Positions 0 to 2 are the bank, 3 to 6 are random and 7 is
        // the first check digit; the account proper fills 8 to 23.
        char digits[25];
        const char *bank = rng.pick(kBankPrefixes);
        for (int i = 0; i < 3; ++i)
            digits[i] = bank[i];
        // Stops before position 7, which stays unset until check(0, 7) writes it.
        for (int i = 3; i < 7; ++i)
            digits[i] = char('0' + rng.below(10));
        const bool shortAccount = rng.chance(0.4); // 16-digit account, third group zeros
        for (int i = 8; i < 24; ++i)
            digits[i] = (shortAccount && i >= 16) ? '0' : char('0' + rng.below(10));
        // Weights the digits from `from` up to but not including `last` with 9, 7, 3, 1 in turn
        // and writes at `last` what brings the sum to a multiple of ten. For 1170000 the sum is 9
        // + 7 + 21 = 37, so the check digit is 3. The outer % 10 turns a 10 into 0 when the sum
        // already ends in 0.
        auto check = [&digits](int from, int last) {
            static const int w[] = {9, 7, 3, 1};
            int sum = 0;
            for (int i = from; i < last; ++i)
                sum += (digits[i] - '0') * w[(i - from) % 4];
            digits[last] = char('0' + (10 - sum % 10) % 10);
        };
        check(0, 7);
        // A short account has its second check digit at 15, over positions 8 to 14, and zeros
        // after it. A long one has it at 23, over the fifteen digits from 8 to 22. Either way it
        // overwrites the digit the loop above put there.
        if (shortAccount)
            check(8, 15);
        else
            check(8, 23);
        digits[24] = 0;
        return QString::fromLatin1(digits);
    }

    // Returns an index for postCode() and city(), not the code itself. An area without towns falls
    // back to the towns of no area, so the draw has a list to pick from.
    int postCodeIn(Rng &rng, int area)
    {
        const std::vector<int> &list = m_byArea[area].empty() ? m_byArea[NoArea] : m_byArea[area];
        return list[std::size_t(rng.below(int(list.size())))];
    }
    // Even over codes, not over towns, so a city with many codes, Budapest above all, comes up
    // often.
    int anyPostCode(Rng &rng) { return rng.below(int(m_postCodes.size())); }
    const QString &postCode(int i) const { return m_postCodes.at(i); }
    const QString &city(int i) const { return m_cities.at(i); }

    // Puts a name together in one of five forms, chosen by a single draw from 0 to 99: noun (42),
    // adjective and noun (35), given name (11), surname (8), each followed by a word for the type,
    // or "Villa" and a given name (4). Names are not checked for duplicates, so two places may
    // share one.
    QString placeName(Rng &rng, int type, int area)
    {
        const QString typeWord = m_typeWords.at(type).at(rng.below(3));
        QString name;
        const int form = rng.below(100);
        if (form < 42) {
            name = rng.pick(m_placeNouns) + QLatin1Char(' ') + typeWord;
        } else if (form < 77) {
            // The extra chance is drawn for the Balaton area alone, as && stops before it
            // elsewhere. A place whose area was cleared by fillPlaces() counts as elsewhere.
            const QString adjective = area == Balaton && rng.chance(0.15) ? QStringLiteral("Balatoni")
                                                                          : rng.pick(m_placeAdjectives);
            name = adjective + QLatin1Char(' ') + rng.pick(m_placeNouns) + QLatin1Char(' ') + typeWord;
        } else if (form < 88) {
            name = rng.pick(m_placeGivenNames) + QLatin1Char(' ') + typeWord;
        } else if (form < 96) {
            name = rng.pick(m_surnames) + QLatin1Char(' ') + typeWord;
        } else {
            name = QStringLiteral("Villa ") + rng.pick(m_placeGivenNames);
        }
        // As typed over the years: a few in lower case, a few in capitals.
        const int letterCase = rng.below(100);
        // Out of a hundred names four end up in lower case and three in capitals, which gives
        // sorting and searching without regard to case something to work on.
        if (letterCase < 4)
            name = name.toLower();
        else if (letterCase < 7)
            name = name.toUpper();
        return name;
    }

    // One to three draws, one remark per line. A remark drawn twice is kept once, so there may be
    // fewer lines than draws, but there is at least one.
    QString placeRemarks(Rng &rng)
    {
        QStringList lines;
        const int n = rng.between(1, 3);
        for (int i = 0; i < n; ++i) {
            const QString &line = rng.pick(m_placeRemarks);
            if (!lines.contains(line))
                lines.append(line);
        }
        return lines.join(QLatin1Char('\n'));
    }

    // Three to seven draws, with repeats skipped, written in one of two layouts so that the memo
    // column holds both lists and running text.
    QString services(Rng &rng)
    {
        QStringList items;
        const int n = rng.between(3, 7);
        for (int i = 0; i < n; ++i) {
            const QString &s = rng.pick(m_services);
            if (!items.contains(s))
                items.append(s);
        }
        // join() puts the dash before the later items and the prefix covers the first: "- wifi",
        // then "- szauna" on the next line.
        if (rng.chance(0.5))
            return QStringLiteral("- ") + items.join(QStringLiteral("\n- "));
        QString text = items.join(QStringLiteral(", "));
        // The first draw is always kept, so there is a first character to raise: "wifi, szauna"
        // becomes "Wifi, szauna."
        text[0] = text.at(0).toUpper();
        return text + QLatin1Char('.');
    }

    const QStringList &seasonFrom() const { return m_seasonFrom; }
    const QStringList &seasonTo() const { return m_seasonTo; }
    const QStringList &bookerRemarks() const { return m_bookerRemarks; }
    const QStringList &bookingRemarks() const { return m_bookingRemarks; }
    const QStringList &noteBriefs() const { return m_noteBriefs; }
    const QStringList &noteTexts() const { return m_noteTexts; }

private:
    // The day the generated dates are counted from. The same seed with another day shifts the
    // dates, and with them which arrivals fall in summer.
    QDate m_today;
    QStringList m_surnames, m_maleNames, m_femaleNames, m_placeGivenNames, m_placeNouns, m_placeAdjectives;
    QStringList m_streets, m_mailDomains, m_seasonFrom, m_seasonTo, m_placeRemarks, m_services;
    QStringList m_bookerRemarks, m_bookingRemarks, m_noteBriefs, m_noteTexts;
    QStringList m_postCodes, m_cities;
    QList<QStringList> m_typeWords;
    // For each Area value the indexes of its towns in m_postCodes, with those of no area under 0.
    std::vector<int> m_byArea[AreaCount];
};

// What the bookings need to know of a place before the place row is written.
struct PlaceFacts
{
    double rate = 0;     // jutalek, percent
    int price = 0;       // forints per person per night
    // Decides both whether the last payment mode may be drawn for a booking and what the place's
    // own row says about cheques.
    bool cheques = false;
    // This and the commission below start at 0 and grow with each booking fillBookings() makes for
    // the place; they are final only once it has returned.
    double totalFee = 0;
    double totalCommission = 0;
};

// Indexes of the bookings and notes are dropped while their rows are written
// and built again afterwards: building one from all rows is far quicker than
// keeping it in order row by row. The definitions come from the catalogue.
// The places and bookers keep theirs, so that their index pages lie in the
// file as in a store that grew one row at a time (the benchmarks open them).
const char *const kBulkTables[] = {"foglalas", "ugyf_megj"};

// Runs index statements and, on failure, puts this module's wording in front of the text found in
// `error`, which may be null.
bool execBulk(const QSqlDatabase &db, const QStringList &statements, QString *error)
{
    if (execAll(db, statements, error))
        return true;
    if (error)
        *error = QStringLiteral("A mintaadatok írása nem sikerült: %1").arg(*error);
    return false;
}

// Must run before the first booking or note is inserted. Indexes missing from the store are passed
// over, so it also works on one that has none yet.
bool dropBulkIndexes(QSqlDatabase &db, QString *error)
{
    QStringList drops;
    for (const char *name : kBulkTables) {
        // The result is used without a check, so the names in kBulkTables must exist in the
        // catalogue.
        const TableDef *t = schema::table(QString::fromLatin1(name));
        // Ordinary and helper indexes are both dropped, since either kind would have to be kept up
        // on each insert.
        for (const IndexDef &i : t->indexes + t->helperIndexes)
            drops.append(QStringLiteral("DROP INDEX IF EXISTS %1").arg(i.name));
    }
    return execBulk(db, drops, error);
}

// The counterpart of dropBulkIndexes(), called as fill()'s last step. When an earlier step fails
// it is not reached, and the dropped indexes stay dropped on the connection.
bool createBulkIndexes(QSqlDatabase &db, QString *error)
{
    QStringList creates;
    for (const char *name : kBulkTables)
        creates += schema::createIndexSql(*schema::table(QString::fromLatin1(name)));
    return execBulk(db, creates, error);
}

// Writes the small tables the others refer to. The numbered lists get array index + 1 as key, and
// fillBookings() and fillPlaces() work the same keys out instead of reading them back. Each table
// has a block of its own, so its prepared statement is gone before the next one is made.
bool fillCodeLists(QSqlDatabase &db, Generator &gen, Rng &rng, QString *error)
{
    {
        Insert ins(db, QStringLiteral("tipus"), {QStringLiteral("tipus"), QStringLiteral("tipus_nev")});
        for (int i = 0; i < int(std::size(kTypes)); ++i) {
            ins.set(0, i + 1);
            ins.set(1, QString::fromUtf8(kTypes[i]));
            if (!ins.exec(error))
                return false;
        }
    }
    {
        // The key i + 1 is the matching Area value, which is what allows fillPlaces() to store an
        // Area as it is.
        Insert ins(db, QStringLiteral("terulet"), {QStringLiteral("terulet"), QStringLiteral("terulet_nev")});
        for (int i = 0; i < int(std::size(kAreas)); ++i) {
            ins.set(0, i + 1);
            ins.set(1, QString::fromUtf8(kAreas[i]));
            if (!ins.exec(error))
                return false;
        }
    }
    {
        // fillBookings() refers to these rows by the drawn mode + 1.
        Insert ins(db, QStringLiteral("fizmod"), {QStringLiteral("fizmod"), QStringLiteral("fizmod_nev")});
        for (int i = 0; i < int(std::size(kPaymentModes)); ++i) {
            ins.set(0, i + 1);
            ins.set(1, QString::fromUtf8(kPaymentModes[i]));
            if (!ins.exec(error))
                return false;
        }
    }
    {
        Insert ins(db, QStringLiteral("irsz"), {QStringLiteral("irsz"), QStringLiteral("varos")});
        for (int i = 0; i < int(std::size(kPostCodes)); ++i) {
            ins.set(0, gen.postCode(i));
            ins.set(1, gen.city(i));
            if (!ins.exec(error))
                return false;
        }
    }
    {
        // One row with the agency's own details. Its bank account is the only thing in this
        // function that uses `rng`.
        Insert ins(db, QStringLiteral("tulajdonos"),
                   {QStringLiteral("tulajdonos"), QStringLiteral("telefon"), QStringLiteral("mobil"),
                    QStringLiteral("fax"), QStringLiteral("irsz"), QStringLiteral("varos"), QStringLiteral("cim"),
                    QStringLiteral("adoszam"), QStringLiteral("bankszamlaszam")});
        // Bound by position, so the values must stand in the order of the column list above.
        const QVariant values[] = {QStringLiteral("Lodrin Utazási Iroda Kft."), QStringLiteral("+36 1 555 0100"),
                                   QStringLiteral("+36 30 555 0101"),           QStringLiteral("+36 1 555 0102"),
                                   QStringLiteral("1052"),                      QStringLiteral("Budapest"),
                                   QStringLiteral("Váci utca 12."),
                                   // The column holds 11 characters: the tax number without its dashes.
                                   QStringLiteral("12345678213"), Generator::bankAccount(rng)};
        for (int i = 0; i < int(std::size(values)); ++i)
            ins.set(i, values[i]);
        if (!ins.exec(error))
            return false;
    }
    {
        Insert ins(db, QStringLiteral("cimke"),
                   {QStringLiteral("cimke"), QStringLiteral("felsomargo"), QStringLiteral("szelsomargo"),
                    QStringLiteral("cimkemagas"), QStringLiteral("oszlop")});
        // The members are in the order of the columns after the name: top margin, side margin,
        // label height, labels across.
        struct Layout { const char *name; double top, side, height; int columns; };
        const Layout layouts[] = {{"Apli 3x8", 8.5, 5, 36, 3}, {"Herma 2x7", 15, 8, 38, 2},
                                  {"Avery 3x7", 15.15, 7, 38.1, 3}};
        for (const Layout &l : layouts) {
            ins.set(0, QString::fromUtf8(l.name));
            ins.set(1, l.top);
            ins.set(2, l.side);
            ins.set(3, l.height);
            ins.set(4, l.columns);
            if (!ins.exec(error))
                return false;
        }
    }
    return true;
}

// Writes the guests under keys 1 to `count` without gaps. fillBookings() draws guest keys from
// that range, so it must be given the same count.
bool fillBookers(QSqlDatabase &db, Generator &gen, Rng &rng, int count, QString *error)
{
    Insert ins(db, QStringLiteral("foglalo"),
               {QStringLiteral("foglalo"), QStringLiteral("foglalo_nev"), QStringLiteral("cim_irsz"),
                QStringLiteral("cim_varos"), QStringLiteral("cim_cim"), QStringLiteral("mobil"),
                QStringLiteral("telefon"), QStringLiteral("emil"), QStringLiteral("megjegyzes")});
    for (int i = 0; i < count; ++i) {
        const Generator::Person p = gen.person(rng);
        // One index for both code and town, so that the two belong together.
        const int pc = gen.anyPostCode(rng);
        ins.set(0, i + 1);
        ins.set(1, p.full);
        ins.set(2, gen.postCode(pc));
        ins.set(3, gen.city(pc));
        ins.set(4, gen.street(rng));
        // A missing value is a null QVariant, stored as NULL and not as an empty text.
        ins.set(5, rng.chance(0.85) ? QVariant(gen.mobile(rng)) : QVariant());
        // The number is drawn only when the chance comes true, and its layout follows the guest's
        // own town.
        ins.set(6, rng.chance(0.25) ? QVariant(gen.landline(rng, gen.city(pc) == QLatin1String("Budapest")))
                                    : QVariant());
        ins.set(7, rng.chance(0.7) ? QVariant(gen.email(rng, p)) : QVariant());
        ins.set(8, rng.chance(0.08) ? QVariant(rng.pick(gen.bookerRemarks())) : QVariant());
        if (!ins.exec(error))
            return false;
    }
    return true;
}

// Writes `count` bookings in the order they were made and adds each fee and commission to its
// place in `places`. Arrival days come first, by season; then each booking gets a place, a party,
// a price and a deposit. `places` is changed, so it must reach fillPlaces() only afterwards.
bool fillBookings(QSqlDatabase &db, Generator &gen, Rng &rng, int count, int bookers,
                  std::vector<PlaceFacts> &places, QString *error)
{
    // Without a place or a guest to refer to there can be no booking; that counts as success with
    // no rows.
    if (count <= 0 || places.empty() || bookers <= 0)
        return true;
    // Arrivals from two years back to four months ahead, more of them in summer.
    const QDate first = gen.today().addDays(-730);
    // 850 days, both ends included, so day indexes run from 0 to 850.
    const int span = 730 + 120;
    // Running total of the day weights: entry d is the sum for days 0 to d. A random point below
    // `total` then falls on a day in proportion to its weight.
    std::vector<double> cumulative(std::size_t(span + 1));
    double total = 0;
    for (int d = 0; d <= span; ++d) {
        const int month = first.addDays(d).month();
        // A day in June, July or August weighs 3.0 and one in February 0.7, so the summer day is
        // chosen over four times as often.
        const double w = (month >= 6 && month <= 8) ? 3.0 : (month == 12 || month == 5 || month == 9) ? 1.5 : 0.7;
        total += w;
        cumulative[std::size_t(d)] = total;
    }
    // Texts made once per day instead of twice per booking. The latest departure is index 850 + 14
    // = 864 and the last entry here is 865; allowing longer stays means enlarging this too.
    std::vector<QString> dates(std::size_t(span + 16));
    for (int d = 0; d < int(dates.size()); ++d)
        dates[std::size_t(d)] = first.addDays(d).toString(Qt::ISODate);

    // Booking numbers follow the day the booking was made: up to 120 days before arrival.
    struct Slot { int made; int arrival; };
    std::vector<Slot> arrivals(static_cast<std::size_t>(count));
    for (Slot &s : arrivals) {
        const double r = rng.unit() * total;
        // Finds the first day whose running total reaches r. With totals 0.7, 1.4 and 2.9, r = 2.0
        // gives day 2. As r is below `total`, the last entry, a day is always found.
        s.arrival = int(std::lower_bound(cumulative.begin(), cumulative.end(), r) - cumulative.begin());
        // May be negative for the first arrivals. That does no harm, as it is a sort key and is
        // never turned into a date.
        s.made = s.arrival - rng.below(121);
    }
    // Stable, so bookings made on the same day keep the order they were drawn in; with std::sort
    // the rows could differ from one standard library to another.
    std::stable_sort(arrivals.begin(), arrivals.end(), [](const Slot &a, const Slot &b) { return a.made < b.made; });

    // Popular places are spread over the register, not the first few keys.
    std::vector<int> order(places.size());
    // Shuffles the place indexes by swapping each position, from the end, with one at or before
    // it. Written out because what std::shuffle makes of the same generator is up to the library.
    std::iota(order.begin(), order.end(), 0);
    for (std::size_t i = order.size(); i > 1; --i)
        std::swap(order[i - 1], order[std::size_t(rng.below(int(i)))]);

    Insert ins(db, QStringLiteral("foglalas"),
               {QStringLiteral("foglalaz"), QStringLiteral("ugyfel"), QStringLiteral("dat_tol"),
                QStringLiteral("dat_ig"), QStringLiteral("nap"), QStringLiteral("foglalo"),
                QStringLiteral("letszam_felnott"), QStringLiteral("letszam_gyerek"), QStringLiteral("fizmod"),
                QStringLiteral("jutalek"), QStringLiteral("ossz_dij"), QStringLiteral("ossz_jut"),
                QStringLiteral("megjegyzes"), QStringLiteral("ar_fogl"), QStringLiteral("ar_helyszin")});
    // Holiday cheques (the last mode) only where the place takes them.
    const std::span<const int> paymentWeights(kPaymentWeights, std::size(kPaymentWeights) - 1);
    // The sort has put the slots in order of making, so numbering them from 1 gives rising booking
    // numbers with rising booking days.
    for (int i = 0; i < count; ++i) {
        const Slot &slot = arrivals[std::size_t(i)];
        // skewed() yields a rank and `order` says which place holds it. With 120 places and a draw
        // of 0.5, 0.5 to the power 1.6 is about 0.33, hence rank 39: half of the bookings go to
        // about the first third of the ranks.
        const int place = order[std::size_t(rng.skewed(int(places.size()), 1.6))];
        PlaceFacts &facts = places[std::size_t(place)];
        // The drawn index starts at 0, so 14 weights give 1 to 14 nights.
        const int nights = 1 + rng.weighted(kNightWeights);
        const int adults = 1 + rng.weighted(kAdultWeights);
        const int children = rng.weighted(kChildWeights);
        // The shorter span has no last entry, so the cheque mode cannot come out for a place that
        // does not take cheques.
        const int mode = facts.cheques ? rng.weighted(kPaymentWeights) : rng.weighted(paymentWeights);
        const double discount = rng.pick(kDiscounts);
        // A child counts as half an adult. At 10000 a night, 3 nights for two adults and one child
        // with 10% off cost 10000 * 3 * 2.5 * 0.9 = 67500.
        const double fee = facts.price * nights * (adults + 0.5 * children) * (1.0 - discount);
        // On the fee after the discount: at 12% the 67500 above bring 8100.
        const double commission = fee * facts.rate / 100.0;
        double deposit = 0;
        // About a third of the bookings have no deposit. The others round theirs to whole
        // thousands: 30% of 67500 is 20250, which becomes 20000.
        if (!rng.chance(0.35))
            deposit = std::round(fee * rng.pick(kDepositPercents) / 100.0 / 1000.0) * 1000.0;
        // Summed from the very values stored below, so that a place's totals agree with its
        // bookings.
        facts.totalFee += fee;
        facts.totalCommission += commission;

        ins.set(0, i + 1);
        // The key fillPlaces() will give this place. Its row does not exist yet when the booking
        // is written.
        ins.set(1, place + 1);
        ins.set(2, dates[std::size_t(slot.arrival)]);
        ins.set(3, dates[std::size_t(slot.arrival + nights)]);
        ins.set(4, nights);
        // A guest key from 1 up. The smaller exponent spreads bookings more evenly over guests
        // than over places, and without a shuffle the low keys are the frequent ones.
        ins.set(5, 1 + rng.skewed(bookers, 1.3));
        ins.set(6, adults);
        ins.set(7, children);
        ins.set(8, mode + 1);
        // The place's rate is copied into each booking, matching the one the commission was worked
        // out with.
        ins.set(9, facts.rate);
        ins.set(10, fee);
        ins.set(11, commission);
        ins.set(12, rng.chance(0.12) ? QVariant(rng.pick(gen.bookingRemarks())) : QVariant());
        ins.set(13, deposit);
        // What is left to pay on the spot, so this and the deposit add up to the fee.
        ins.set(14, fee - deposit);
        if (!ins.exec(error))
            return false;
    }
    return true;
}

// Writes one row per entry of `places`, with the totals the bookings left there. `types` must be
// as long as `places`: entry i of both describes the place with key i + 1.
bool fillPlaces(QSqlDatabase &db, Generator &gen, Rng &rng, const std::vector<PlaceFacts> &places,
                const std::vector<int> &types, QString *error)
{
    // The position in this list is the index into v[] below. A column added anywhere but at the
    // end shifts the numbers after it.
    static const char *const columns[] = {
        "ugyfel",        "ugyfel_nev",   "sorszam",       "tipus",        "aktiv",      "cim_orszag",
        "cim_irsz",      "cim_varos",    "cim_cim",       "lev_orszag",   "lev_irsz",   "lev_varos",
        "lev_cim",       "honlap",       "letszam",       "tol",          "ig",         "udulesicsekk",
        "kapcsolat",     "kapcs_mobil",  "kapcs_mobil2",  "kapcs_telefon", "kapcs_fax", "kapcs_emil",
        "tulajdonos",    "tul_mobil",    "tul_mobil2",    "tul_telefon",  "tul_fax",    "tul_emil",
        "bankszamla",    "jutalek",      "ossz_dij",      "ossz_jut",     "megjegyzes", "terulet",
        "szolgaltatas"};
    QStringList names;
    for (const char *c : columns)
        names.append(QString::fromLatin1(c));
    Insert ins(db, QStringLiteral("ugyfel"), names);

    const QString yes = QStringLiteral("I"), no = QStringLiteral("N"), hungary = QStringLiteral("H");
    const QString yearFrom = QStringLiteral("01.01"), yearTo = QStringLiteral("12.31");
    for (std::size_t i = 0; i < places.size(); ++i) {
        const PlaceFacts &facts = places[i];
        const int type = types[i];
        // The weights leave NoArea out, so index 0 is Area 1.
        int area = 1 + rng.weighted(kAreaWeights);
        QString country = hungary, code, city;
        // About three places in a hundred lie abroad. The area drawn above is then replaced by
        // that of the foreign town, which may be NoArea.
        if (rng.chance(0.03)) {
            const Abroad &a = rng.pick(kAbroad);
            country = QString::fromLatin1(a.country);
            code = QString::fromLatin1(a.code);
            city = QString::fromUtf8(a.city);
            area = a.area;
        } else {
            const int pc = gen.postCodeIn(rng, area);
            code = gen.postCode(pc);
            city = gen.city(pc);
        }
        // Done after the town is chosen, so the address stays that of the original area while the
        // area column remains empty.
        if (rng.chance(0.01))
            area = NoArea; // never filled in
        const QString name = gen.placeName(rng, type, area);
        // Used for the web address and for the e-mail address, so that both show the same domain.
        const QString nameSlug = slug(name);
        const bool website = rng.chance(0.55);
        const Generator::Person contact = gen.person(rng);
        // Judged by the town and not by `area`, which may have been cleared above.
        const bool budapest = city == QLatin1String("Budapest");

        // New for each row, so a column that is not assigned below is null and is stored as NULL.
        QVariant v[std::size(columns)];
        v[0] = int(i) + 1;
        v[1] = name;
        v[2] = int(i) + 1;
        v[3] = type + 1;
        v[4] = rng.chance(0.08) ? no : yes;
        v[5] = country;
        v[6] = code;
        v[7] = city;
        v[8] = gen.street(rng);
        // Decides the mailing address: 45 in 100 repeat the address above, 25 get another one, and
        // for the remaining 30 the four columns stay empty.
        const int mailing = rng.below(100);
        if (mailing < 45) { // same as the address
            v[9] = country;
            v[10] = code;
            v[11] = city;
            v[12] = v[8];
        } else if (mailing < 70) { // the owner lives elsewhere
            // Drawn from the domestic list, hence the fixed country, even when the place itself is
            // abroad.
            const int pc = gen.anyPostCode(rng);
            v[9] = hungary;
            v[10] = gen.postCode(pc);
            v[11] = gen.city(pc);
            v[12] = gen.street(rng);
        }
        if (website)
            v[13] = (rng.chance(0.1) ? QStringLiteral("https://www.") : QStringLiteral("www.")) + nameSlug
                    + QStringLiteral(".hu");
        v[14] = rng.between(kCapacity[type][0], kCapacity[type][1]);
        // 3 and 7 are the hotel and the castle hotel by their index in kTypes. They, and places in
        // Budapest, are open all year; of the others about 8 in 100 have no season filled in.
        const bool yearRound = type == 3 || type == 7 || area == Budapest;
        if (yearRound) {
            v[15] = yearFrom;
            v[16] = yearTo;
        } else if (!rng.chance(0.08)) {
            v[15] = rng.pick(gen.seasonFrom());
            v[16] = rng.pick(gen.seasonTo());
        }
        v[17] = facts.cheques ? yes : no;
        v[18] = contact.full;
        v[19] = gen.mobile(rng);
        if (rng.chance(0.15))
            v[20] = gen.mobile(rng);
        if (rng.chance(0.4))
            v[21] = gen.landline(rng, budapest);
        if (rng.chance(0.1))
            v[22] = gen.landline(rng, budapest);
        // A place with a website gets a mailbox at its own domain, the others a personal address
        // made from the contact's name.
        if (rng.chance(0.85))
            v[23] = website ? QStringLiteral("info@") + nameSlug + QStringLiteral(".hu") : gen.email(rng, contact);
        // In 55 cases of 100 the contact is the owner, in 35 it is another person and in 10 a
        // company named after that person's surname.
        const int owner = rng.below(100);
        if (owner < 55) {
            v[24] = contact.full;
            v[25] = v[19];
            // If the contact has no e-mail address, the owner's is left empty as well.
            v[29] = v[23];
        } else {
            const Generator::Person other = gen.person(rng);
            v[24] = owner < 90 ? other.full
                               : other.surname + (rng.chance(0.5) ? QStringLiteral(" és Társa Kft.")
                                                                  : QStringLiteral(" Bt."));
            if (rng.chance(0.7))
                v[25] = gen.mobile(rng);
            if (rng.chance(0.1))
                v[26] = gen.mobile(rng);
            if (rng.chance(0.3))
                v[27] = gen.landline(rng, false);
            if (rng.chance(0.05))
                v[28] = gen.landline(rng, false);
            if (rng.chance(0.6))
                v[29] = gen.email(rng, other);
        }
        if (rng.chance(0.85))
            v[30] = Generator::bankAccount(rng);
        // The same rate that went into this place's bookings.
        v[31] = facts.rate;
        v[32] = facts.totalFee;
        v[33] = facts.totalCommission;
        if (rng.chance(0.35))
            v[34] = gen.placeRemarks(rng);
        // NoArea has no row in `terulet`, so the column is left NULL instead of being set to 0.
        if (area != NoArea)
            v[35] = area;
        if (rng.chance(0.8))
            v[36] = gen.services(rng);

        // Binds the null entries as well; otherwise a value of the previous row would remain in
        // place.
        for (int c = 0; c < int(std::size(columns)); ++c)
            ins.set(c, v[c]);
        if (!ins.exec(error))
            return false;
    }
    return true;
}

// Writes `count` notes to places drawn by key from 1 to `places`. Unlike bookings there is no
// shuffle, so places with low keys collect more of them. With no places there is nothing to attach
// a note to, which counts as success.
bool fillNotes(QSqlDatabase &db, Generator &gen, Rng &rng, int count, int places, QString *error)
{
    if (places <= 0)
        return true;
    Insert ins(db, QStringLiteral("ugyf_megj"),
               {QStringLiteral("ugyfel"), QStringLiteral("datum"), QStringLiteral("rovid"),
                QStringLiteral("megjegyzes")});
    const QDate first = gen.today().addDays(-3 * 365);
    // One entry for each of 1096 days; the last, index 1095, is today itself.
    std::vector<QString> dates(3 * 365 + 1);
    for (int d = 0; d < int(dates.size()); ++d)
        dates[std::size_t(d)] = first.addDays(d).toString(Qt::ISODate);
    for (int i = 0; i < count; ++i) {
        // One index for heading and text, so the two match. The text is left out of one note in
        // ten.
        const int kind = rng.below(int(gen.noteBriefs().size()));
        ins.set(0, 1 + rng.skewed(places, 1.2));
        ins.set(1, dates[std::size_t(rng.below(int(dates.size())))]);
        ins.set(2, gen.noteBriefs().at(kind));
        ins.set(3, rng.chance(0.9) ? QVariant(gen.noteTexts().at(kind)) : QVariant());
        if (!ins.exec(error))
            return false;
    }
    return true;
}

} // namespace

Scale smallScale()
{
    return Scale{120, 300, 2500, 400};
}

Scale benchScale(int places)
{
    // Derived from the number of places: 1000 gives 1000, 200, 10000 and 2000. The division rounds
    // down, so fewer than five places give 0 for the second value.
    return Scale{places, places / 5, places * 10, places * 2};
}

// Returns false at the first step that fails, with the reason in `error`. It opens no transaction
// of its own, so rows written before a failure are left for the caller to undo or keep. Keys start
// at 1 regardless of what the tables already hold.
bool fill(QSqlDatabase &db, const Scale &scale, quint32 seed, QString *error, QDate today)
{
    // An invalid `today` means the current date; pass a fixed one to get the same rows on another
    // day.
    Generator gen(today.isValid() ? today : QDate::currentDate());

    // A big page cache while writing: the booking indexes are written in no
    // particular order. Speed only; durability is the connection's own.
    QSqlQuery pragma(db);
    QVariant cacheSize;
    if (pragma.exec(QStringLiteral("PRAGMA cache_size")) && pragma.next())
        cacheSize = pragma.value(0);
    // In SQLite a negative cache size is in KiB, so this is 64 MiB. The result is not checked,
    // because a refusal costs no more than speed.
    pragma.exec(QStringLiteral("PRAGMA cache_size=-65536"));

    // Six generators from one seed. Drawing more numbers for the guests, say, leaves the draws for
    // bookings, places and notes as they were.
    Rng codes(seed, CodeStream), bookers(seed, BookerStream), bookings(seed, BookingStream),
        placeFacts(seed, PlaceFactStream), placeRows(seed, PlaceStream), notes(seed, NoteStream);

    // A negative count is taken as 0, which makes the vectors below empty instead of huge.
    const int placeCount = std::max(0, scale.places);
    std::vector<PlaceFacts> facts(static_cast<std::size_t>(placeCount));
    std::vector<int> types(static_cast<std::size_t>(placeCount));
    // Settled before any table is written, because the bookings need the price, the rate and the
    // cheque setting while the place rows come later.
    for (int i = 0; i < placeCount; ++i) {
        PlaceFacts &f = facts[std::size_t(i)];
        const int type = placeFacts.weighted(kTypeWeights);
        types[std::size_t(i)] = type;
        f.rate = placeFacts.pick(kRates);
        // In hundreds of forints, so that prices come out in whole hundreds: 18000 to 40000 for
        // hotels and castle hotels (3 and 7), 4000 to 12000 for campsites (4), 8000 to 26000 for
        // the rest.
        const int low = type == 3 || type == 7 ? 180 : type == 4 ? 40 : 80;
        const int high = type == 3 || type == 7 ? 400 : type == 4 ? 120 : 260;
        f.price = placeFacts.between(low, high) * 100;
        f.cheques = placeFacts.chance(0.4);
    }

    // The order matters: the indexes are dropped before the bulk rows, the bookings complete
    // `facts` before the places store them, and the indexes come back once the rows are in. &&
    // ends the chain at the first failure.
    const bool ok = dropBulkIndexes(db, error)
                    && fillCodeLists(db, gen, codes, error)
                    && fillBookers(db, gen, bookers, std::max(0, scale.bookers), error)
                    && fillBookings(db, gen, bookings, std::max(0, scale.bookings), scale.bookers, facts, error)
                    && fillPlaces(db, gen, placeRows, facts, types, error)
                    && fillNotes(db, gen, notes, std::max(0, scale.notes), placeCount, error)
                    && createBulkIndexes(db, error);

    // Restored after a failure too, since the connection outlives the fill. The old value may be
    // negative, a size in KiB, and is written back with its sign.
    if (cacheSize.isValid())
        pragma.exec(QStringLiteral("PRAGMA cache_size=%1").arg(cacheSize.toLongLong()));
    return ok;
}

} // namespace lodrin::demodata
