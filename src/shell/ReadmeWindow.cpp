/*
 * Shows a fixed text in a dialog that the user can read, scroll and copy from but not change. The
 * text is compiled in as one literal, and the constructor puts it into a single text box that
 * fills the dialog. No state is kept after construction, so changing what the user reads means
 * changing the literal only.
 */
#include "shell/ReadmeWindow.h"

#include "platform/WindowPlacement.h"

#include <QPlainTextEdit>
#include <QScreen>
#include <QVBoxLayout>

namespace lodrin {
namespace {

const QColor kCream(255, 251, 240);

// The raw literal keeps its line breaks, so each line becomes a paragraph and the blank lines show
// as gaps. A closing bracket directly followed by a straight double quote would end the literal
// early, so the text must not contain that pair; the curly quotes used here do no harm.
const char *const kText = R"(FONTOS INFORMÁCIÓK

Lodrin – szálláshelyek és foglalások nyilvántartása

Felhasználónév és jelszó

A bejelentkezésnél a felhasználónév és a jelszó is megkülönbözteti a kis- és a nagybetűket: „Kovacs” és „kovacs” két különböző felhasználó, és a jelszót is pontosan úgy kell beírni, ahogyan megadták. Ha a bejelentkezés nem sikerül, először nézze meg, nincs-e bekapcsolva a Caps Lock.

Nem hálózati program

A program nem hálózati használatra készült. Egy adatmappán egyszerre csak egy gépen, a programnak egyetlen példánya dolgozzon. Ne tegye az adatmappát olyan megosztott hálózati meghajtóra, amelyet több gép használ egyszerre: az egyszerre végzett módosítások összeakadhatnak, a sorszámok ismétlődhetnek.

Több példány egy gépen

A program ugyanarra a gépre több példányban is telepíthető, külön-külön mappába. Minden példány a saját mappájában lévő Lodrin.ini beállításfájlt és az abban megadott saját adatmappát használja, ezért a példányok nem zavarják egymást: így például két cég nyilvántartása vezethető egymás mellett. Minden példányt a saját mappájából indítson; a telepítéskor készülő asztali menübejegyzés is a saját mappájára mutat.

Adatmentés

A Rendszer / Adatbázis archiválása menüpont a teljes adatmappát egy ZIP-fájlba menti, alapértelmezésben a program melletti Archiv mappába, a napi dátummal elnevezve. Az archiválás lezárja az adatbázist: a munka folytatásához indítsa újra a programot. A karbantartó program (Lodrin_Upd) csak akkor fusson, amikor a Lodrin nincs elindítva.

Rendszerkövetelmények

Operációs rendszer: 64 bites Linux grafikus asztallal (X11 vagy Wayland), például Debian 12.
Szükséges programkönyvtárak: Qt 6.4 vagy újabb (Widgets, Sql, PrintSupport), SQLite 3, libzip, libsodium, pxlib.
Processzor: 64 bites x86, legalább 1 GHz.
Memória: legalább 2 GB.
Képernyő: legalább 1024 × 768 képpont.
Lemezterület: a programnak 50 MB, ezen felül az adatmappának és az archívumoknak.
Nyomtatás: a CUPS nyomtatási rendszer egy beállított alapértelmezett nyomtatóval.
A súgó megnyitásához böngésző, a dokumentációhoz PDF-olvasó, a levélküldéshez levelezőprogram kell, amelyet az asztal az adott fájltípushoz vagy hivatkozáshoz rendel.
A hírlevélküldő (Ziradadu) és az Újdonságok program (Deziveva) külön programok a program mappájában: Linuxon a kiterjesztés nélküli változatuk indul, ha nincs ilyen, a .exe változat, ha az asztal el tudja indítani.
)";

} // namespace

Tfrm_Readme::Tfrm_Readme(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frm_Readme"));
    setWindowTitle(QStringLiteral("Fontos információk"));
    placeOnFirstShow(this);
    resize(600, 460);
    setSizeGripEnabled(true);

    // The dialog is the parent and deletes the box, so no member holds it.
    auto *memo = new QPlainTextEdit(this);
    memo->setObjectName(QStringLiteral("Memo1"));
    memo->setReadOnly(true);
    memo->setFrameShape(QFrame::NoFrame);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Set as plain text, so characters such as < or & would show as they stand. The literal must
    // be read as UTF-8 or its accented letters would break.
    memo->setPlainText(QString::fromUtf8(kText));
    // Background and text colour are set together: with the cream alone, a dark desktop theme
    // could leave light text on it.
    QPalette palette = memo->palette();
    palette.setColor(QPalette::Base, kCream);
    palette.setColor(QPalette::Text, Qt::black);
    memo->setPalette(palette);

    // Built with the dialog as parent, the layout installs itself there, and with no margins the
    // box follows the dialog to its edges when it is resized.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(memo);
}

} // namespace lodrin
