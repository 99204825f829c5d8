<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>Message</name>
    <message>
        <source>%1</source>
        <translation>%1</translation>
    </message>
    <message>
        <source>%1×%2</source>
        <translation>%1×%2</translation>
    </message>
    <message>
        <source>%1 and %2</source>
        <translation>%1 und %2</translation>
    </message>
    <message>
        <source>%1, %2</source>
        <translation>%1, %2</translation>
    </message>
    <message>
        <source>%1; %2</source>
        <translation>%1; %2</translation>
    </message>
    <message>
        <source>its top folder</source>
        <translation>seinem obersten Ordner</translation>
    </message>
    <message>
        <source>bitmap 2&apos;s picture</source>
        <translation>das Bild von Bitmap 2</translation>
    </message>
    <message>
        <source>file name</source>
        <translation>Dateiname</translation>
    </message>
    <message>
        <source>width</source>
        <translation>Breite</translation>
    </message>
    <message>
        <source>height</source>
        <translation>Höhe</translation>
    </message>
    <message>
        <source>source x</source>
        <translation>Quell-x</translation>
    </message>
    <message>
        <source>source y</source>
        <translation>Quell-y</translation>
    </message>
    <message>
        <source>destination x</source>
        <translation>Ziel-x</translation>
    </message>
    <message>
        <source>destination y</source>
        <translation>Ziel-y</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>bitmap %1 (%2)</source>
        <translation>Bitmap %1 (%2)</translation>
    </message>
    <message>
        <source>%1 (%2) loaded into bitmap %3</source>
        <translation>%1 (%2) in Bitmap %3 geladen</translation>
    </message>
    <message>
        <source>bitmap %1 is %2</source>
        <translation>Bitmap %1 ist %2</translation>
    </message>
    <message>
        <source>%1 painted at %2,%3 of bitmap %4 from %5,%6 of %7</source>
        <translation>%1 an %2,%3 von Bitmap %4 gemalt, aus %5,%6 von %7</translation>
    </message>
    <message>
        <source>a comment</source>
        <translation>ein Kommentar</translation>
    </message>
    <message>
        <source>the double quote is never closed, so its field runs to the end of the file</source>
        <translation>das Anführungszeichen wird nie geschlossen, sein Feld reicht also bis zum Ende der Datei</translation>
    </message>
    <message>
        <source>the double quote is never closed, so its field runs to the end of the file, swallowing line %1</source>
        <translation>das Anführungszeichen wird nie geschlossen, sein Feld reicht also bis zum Ende der Datei und verschluckt Zeile %1</translation>
    </message>
    <message numerus="yes">
        <source>the double quote is never closed, so its field runs to the end of the file, swallowing lines %1 to %2 (%n lines)</source>
        <translation>
            <numerusform>das Anführungszeichen wird nie geschlossen, sein Feld reicht also bis zum Ende der Datei und verschluckt die Zeilen %1 bis %2 (%n Zeile)</numerusform>
            <numerusform>das Anführungszeichen wird nie geschlossen, sein Feld reicht also bis zum Ende der Datei und verschluckt die Zeilen %1 bis %2 (%n Zeilen)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>the archive holds %n skins, in %1: files are taken from %2 alone</source>
        <translation>
            <numerusform>das Archiv enthält %n Skin, in %1: Dateien werden nur aus %2 genommen</numerusform>
            <numerusform>das Archiv enthält %n Skins, in %1: Dateien werden nur aus %2 genommen</numerusform>
        </translation>
    </message>
    <message>
        <source>the file begins with a UTF-8 byte-order mark: it was skipped, and names are read as UTF-8</source>
        <translation>die Datei beginnt mit einer UTF-8-Bytereihenfolge-Markierung: sie wurde übersprungen, und Namen werden als UTF-8 gelesen</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a command</source>
        <translation>„%1“ ist kein Befehl</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a command: command letters are capitals (%2)</source>
        <translation>„%1“ ist kein Befehl: Befehlsbuchstaben sind Großbuchstaben (%2)</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a command: a value left over after the command before it</source>
        <translation>„%1“ ist kein Befehl: ein Wert, der nach dem vorigen Befehl übrig ist</translation>
    </message>
    <message>
        <source>bitmap number %1 is above 2: the message box &quot;%2&quot; was shown</source>
        <translation>Bitmapnummer %1 ist größer als 2: das Meldungsfenster „%2“ wurde gezeigt</translation>
    </message>
    <message>
        <source>bitmap numbers above 2 are refused: a run shows the message box &quot;%1&quot;</source>
        <translation>Bitmapnummern über 2 werden abgelehnt: ein Durchlauf zeigt das Meldungsfenster „%1“</translation>
    </message>
    <message>
        <source>the %1 is missing: the import file ends first</source>
        <translation>%1 fehlt: die Importdatei endet vorher</translation>
    </message>
    <message>
        <source>bitmap %1 does not exist (there are 0, 1 and 2)</source>
        <translation>Bitmap %1 gibt es nicht (es gibt 0, 1 und 2)</translation>
    </message>
    <message>
        <source>%1 leads out of the skin&apos;s folder: nothing is loaded from outside it</source>
        <translation>%1 führt aus dem Ordner des Skins hinaus: außerhalb davon wird nichts geladen</translation>
    </message>
    <message numerus="yes">
        <source>%1 is stored %n times: the last is used</source>
        <translation>
            <numerusform>%1 ist %n-mal gespeichert: der letzte Eintrag wird verwendet</numerusform>
            <numerusform>%1 ist %n-mal gespeichert: der letzte Eintrag wird verwendet</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 both stand for %2: %3 is used</source>
        <translation>%1 stehen beide für %2: %3 wird verwendet</translation>
    </message>
    <message>
        <source>%1 all stand for %2: %3 is used</source>
        <translation>%1 stehen alle für %2: %3 wird verwendet</translation>
    </message>
    <message>
        <source>%1 both stand for %2: %3, the later in the archive, is used</source>
        <translation>%1 stehen beide für %2: %3, der spätere im Archiv, wird verwendet</translation>
    </message>
    <message>
        <source>%1 all stand for %2: %3, the last in the archive, is used</source>
        <translation>%1 stehen alle für %2: %3, der letzte im Archiv, wird verwendet</translation>
    </message>
    <message>
        <source>%1 cannot be read: %2</source>
        <translation>%1 kann nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>%1 is not in the skin</source>
        <translation>%1 ist nicht im Skin</translation>
    </message>
    <message>
        <source>%1 is not a readable picture: %2</source>
        <translation>%1 ist kein lesbares Bild: %2</translation>
    </message>
    <message>
        <source>%1 is %2, %3 pixels, over the budget of %4 pixels (%5 MiB) of one bitmap</source>
        <translation>%1 ist %2, %3 Pixel, mehr als die %4 Pixel (%5 MiB), die einer Bitmap zustehen</translation>
    </message>
    <message>
        <source>%1 is %2: a side outside 1 to %3</source>
        <translation>%1 ist %2: eine Seite außerhalb von 1 bis %3</translation>
    </message>
    <message>
        <source>%1 taken from the skin&apos;s %2 (%3)</source>
        <translation>%1 aus %2 des Skins genommen (%3)</translation>
    </message>
    <message>
        <source>%1 taken from the fallback skin (%2)</source>
        <translation>%1 aus dem Ersatz-Skin genommen (%2)</translation>
    </message>
    <message>
        <source>%1 taken from the fallback skin&apos;s %2 (%3)</source>
        <translation>%1 aus %2 des Ersatz-Skins genommen (%3)</translation>
    </message>
    <message>
        <source>the skin lacks it</source>
        <translation>dem Skin fehlt sie</translation>
    </message>
    <message>
        <source>the skin&apos;s own is not a readable picture: %1</source>
        <translation>die des Skins ist kein lesbares Bild: %1</translation>
    </message>
    <message>
        <source>the %1 &quot;%2&quot; is not a number</source>
        <translation>%1 „%2“ ist keine Zahl</translation>
    </message>
    <message>
        <source>the %1 %2 would make bitmap %3 %4, %5 pixels, over the budget of %6 pixels (%7 MiB) of one bitmap</source>
        <translation>%1 %2 machte Bitmap %3 %4 groß, %5 Pixel, mehr als die %6 Pixel (%7 MiB), die einer Bitmap zustehen</translation>
    </message>
    <message>
        <source>no memory for bitmap %1 at %2</source>
        <translation>kein Speicher für Bitmap %1 in %2</translation>
    </message>
    <message>
        <source>the %1 %2 is outside 1 to %3</source>
        <translation>%1 %2 liegt außerhalb von 1 bis %3</translation>
    </message>
    <message>
        <source>nothing painted: no picture has been loaded into bitmap 2</source>
        <translation>nichts gemalt: in Bitmap 2 wurde kein Bild geladen</translation>
    </message>
    <message>
        <source>nothing painted: a number is beyond any bitmap&apos;s reach</source>
        <translation>nichts gemalt: eine Zahl liegt außerhalb jeder Bitmap</translation>
    </message>
    <message>
        <source>nothing painted: the rectangle is empty (%1)</source>
        <translation>nichts gemalt: das Rechteck ist leer (%1)</translation>
    </message>
    <message>
        <source>nothing painted: %1</source>
        <translation>nichts gemalt: %1</translation>
    </message>
    <message>
        <source>row %1 lies above %2</source>
        <translation>Zeile %1 liegt über %2</translation>
    </message>
    <message>
        <source>rows %1 to %2 lie above %3</source>
        <translation>Zeilen %1 bis %2 liegen über %3</translation>
    </message>
    <message>
        <source>row %1 lies below %2</source>
        <translation>Zeile %1 liegt unter %2</translation>
    </message>
    <message>
        <source>rows %1 to %2 lie below %3</source>
        <translation>Zeilen %1 bis %2 liegen unter %3</translation>
    </message>
    <message>
        <source>column %1 lies left of %2</source>
        <translation>Spalte %1 liegt links von %2</translation>
    </message>
    <message>
        <source>columns %1 to %2 lie left of %3</source>
        <translation>Spalten %1 bis %2 liegen links von %3</translation>
    </message>
    <message>
        <source>column %1 lies right of %2</source>
        <translation>Spalte %1 liegt rechts von %2</translation>
    </message>
    <message>
        <source>columns %1 to %2 lie right of %3</source>
        <translation>Spalten %1 bis %2 liegen rechts von %3</translation>
    </message>
    <message>
        <source>copies from %1: %2</source>
        <translation>kopiert aus %1: %2</translation>
    </message>
    <message>
        <source>the picture bitmap 2 held before</source>
        <translation>dem Bild, das Bitmap 2 vorher enthielt</translation>
    </message>
    <message>
        <source>%1, loaded on line %2</source>
        <translation>%1, geladen in Zeile %2</translation>
    </message>
    <message>
        <source>%1, loaded by an earlier run</source>
        <translation>%1, geladen von einem früheren Durchlauf</translation>
    </message>
    <message>
        <source>the R of bitmap 2 on line %1 failed</source>
        <translation>das R von Bitmap 2 in Zeile %1 ist fehlgeschlagen</translation>
    </message>
    <message>
        <source>an R of bitmap 2 failed</source>
        <translation>ein R von Bitmap 2 ist fehlgeschlagen</translation>
    </message>
    <message>
        <source>the comment has no comma, so line %1 is thrown away with it: %2</source>
        <translation>der Kommentar hat kein Komma, also wird Zeile %1 mit ihm verworfen: %2</translation>
    </message>
    <message>
        <source>none of the files the import file names could be loaded (%1 tried)</source>
        <translation>keine der Dateien, die die Importdatei nennt, konnte geladen werden (%1 versucht)</translation>
    </message>
    <message>
        <source>the template %1 beside it cannot be read: %2</source>
        <translation>die Vorlage %1 daneben kann nicht gelesen werden: %2</translation>
    </message>
    <message numerus="yes">
        <source>the template %1 beside it has %n lines, so the skin files get no line %2 naming their bitmaps</source>
        <translation>
            <numerusform>die Vorlage %1 daneben hat %n Zeile, die Skin-Dateien bekommen also keine Zeile %2, die ihre Bitmaps nennt</numerusform>
            <numerusform>die Vorlage %1 daneben hat %n Zeilen, die Skin-Dateien bekommen also keine Zeile %2, die ihre Bitmaps nennt</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n errors</source>
        <translation>
            <numerusform>%n Fehler</numerusform>
            <numerusform>%n Fehler</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n warnings</source>
        <translation>
            <numerusform>%n Warnung</numerusform>
            <numerusform>%n Warnungen</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n notes</source>
        <translation>
            <numerusform>%n Hinweis</numerusform>
            <numerusform>%n Hinweise</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 (and %n more errors)</source>
        <translation>
            <numerusform>%1 (und %n weiterer Fehler)</numerusform>
            <numerusform>%1 (und %n weitere Fehler)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 (and %n more warnings)</source>
        <translation>
            <numerusform>%1 (und %n weitere Warnung)</numerusform>
            <numerusform>%1 (und %n weitere Warnungen)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 and %n more</source>
        <translation>
            <numerusform>%1 und %n weitere</numerusform>
            <numerusform>%1 und %n weitere</numerusform>
        </translation>
    </message>
    <message>
        <source>the one file %1 names is not in %2</source>
        <translation>die eine Datei, die %1 nennt, ist nicht in %2</translation>
    </message>
    <message numerus="yes">
        <source>none of the %n files %1 names is in %2</source>
        <translation>
            <numerusform>die %n Datei, die %1 nennt, ist nicht in %2</numerusform>
            <numerusform>keine der %n Dateien, die %1 nennt, ist in %2</numerusform>
        </translation>
    </message>
    <message>
        <source>cannot read the import file %1</source>
        <translation>die Importdatei %1 kann nicht gelesen werden</translation>
    </message>
    <message>
        <source>cannot read the import file %1: %2</source>
        <translation>die Importdatei %1 kann nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>the import file %1 is too large (%2)</source>
        <translation>die Importdatei %1 ist zu groß (%2)</translation>
    </message>
    <message numerus="yes">
        <source>completed %n skins left by an interrupted run in %1</source>
        <translation>
            <numerusform>%n Skin vollendet, den ein unterbrochener Lauf in %1 hinterlassen hatte</numerusform>
            <numerusform>%n Skins vollendet, die ein unterbrochener Lauf in %1 hinterlassen hatte</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>put back the previous files of %n skins left by an interrupted run in %1</source>
        <translation>
            <numerusform>die vorigen Dateien von %n Skin zurückgelegt, den ein unterbrochener Lauf in %1 hinterlassen hatte</numerusform>
            <numerusform>die vorigen Dateien von %n Skins zurückgelegt, die ein unterbrochener Lauf in %1 hinterlassen hatte</numerusform>
        </translation>
    </message>
    <message>
        <source>cannot read the archive %1: %2</source>
        <translation>das Archiv %1 kann nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>cannot use the fallback skin %1: %2</source>
        <translation>der Ersatz-Skin %1 kann nicht verwendet werden: %2</translation>
    </message>
    <message>
        <source>it holds no main.bmp, so it is no skin</source>
        <translation>er enthält keine main.bmp und ist daher kein Skin</translation>
    </message>
    <message>
        <source>%1 (in the fallback skin)</source>
        <translation>%1 (im Ersatz-Skin)</translation>
    </message>
    <message>
        <source>%1 (in the fallback skin&apos;s %2)</source>
        <translation>%1 (in %2 des Ersatz-Skins)</translation>
    </message>
    <message>
        <source>%1 (in the skin&apos;s %2)</source>
        <translation>%1 (in %2 des Skins)</translation>
    </message>
    <message>
        <source>template missing or unreadable: %1</source>
        <translation>Vorlage fehlt oder ist nicht lesbar: %1</translation>
    </message>
    <message>
        <source>template missing or unreadable: %1: %2</source>
        <translation>Vorlage fehlt oder ist nicht lesbar: %1: %2</translation>
    </message>
    <message>
        <source>cannot write the skin file %1</source>
        <translation>die Skin-Datei %1 kann nicht geschrieben werden</translation>
    </message>
    <message>
        <source>cannot write the skin file %1: %2</source>
        <translation>die Skin-Datei %1 kann nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <source>cannot write the bitmap %1</source>
        <translation>die Bitmap %1 kann nicht geschrieben werden</translation>
    </message>
    <message>
        <source>cannot write the bitmap %1: %2</source>
        <translation>die Bitmap %1 kann nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <source>cannot place the files in %1: %2</source>
        <translation>die Dateien können nicht in %1 abgelegt werden: %2</translation>
    </message>
    <message>
        <source>the destination %1 cannot be looked at: %2</source>
        <translation>das Ziel %1 kann nicht untersucht werden: %2</translation>
    </message>
    <message>
        <source>the destination %1 is not a folder</source>
        <translation>das Ziel %1 ist kein Ordner</translation>
    </message>
    <message>
        <source>cannot make the destination folder %1</source>
        <translation>der Zielordner %1 kann nicht angelegt werden</translation>
    </message>
    <message>
        <source>cannot make the destination folder %1: %2</source>
        <translation>der Zielordner %1 kann nicht angelegt werden: %2</translation>
    </message>
    <message>
        <source>cannot write into the destination folder %1</source>
        <translation>in den Zielordner %1 kann nicht geschrieben werden</translation>
    </message>
    <message>
        <source>cannot write into the destination folder %1: %2</source>
        <translation>in den Zielordner %1 kann nicht geschrieben werden: %2</translation>
    </message>
</context>
<context>
    <name>common::About</name>
    <message>
        <source>%1 %2

%3

Released under the %4 (see the file LICENSE).</source>
        <translation>%1 %2

%3

Veröffentlicht unter der %4 (siehe die Datei LICENSE).</translation>
    </message>
    <message>
        <source>About %1</source>
        <translation>Über %1</translation>
    </message>
</context>
<context>
    <name>common::Drops</name>
    <message>
        <source>a folder, or an archive ending in %1</source>
        <translation>ein Ordner oder ein Archiv mit der Endung %1</translation>
    </message>
    <message>
        <source>a skin or an import file</source>
        <translation>ein Skin oder eine Importdatei</translation>
    </message>
    <message>
        <source>a skin</source>
        <translation>ein Skin</translation>
    </message>
    <message>
        <source>Only %1 can be dropped here.</source>
        <translation>Hier kann nur %1 abgelegt werden.</translation>
    </message>
    <message>
        <source>%1 things were dropped; drop one, %2, at a time.</source>
        <translation>%1 Objekte wurden abgelegt; bitte nur eines auf einmal ablegen: %2.</translation>
    </message>
    <message>
        <source>%1 is not a file on this computer; only %2 can be dropped here.</source>
        <translation>%1 ist keine Datei auf diesem Computer; hier kann nur %2 abgelegt werden.</translation>
    </message>
    <message>
        <source>%1 does not exist.</source>
        <translation>%1 existiert nicht.</translation>
    </message>
    <message>
        <source>%1 cannot be opened: %2</source>
        <translation>%1 kann nicht geöffnet werden: %2</translation>
    </message>
    <message>
        <source>%1 is not a skin (%2) nor an import file (a file ending in .imp).</source>
        <translation>%1 ist weder ein Skin (%2) noch eine Importdatei (eine Datei mit der Endung .imp).</translation>
    </message>
    <message>
        <source>%1 is not a skin (%2).</source>
        <translation>%1 ist kein Skin (%2).</translation>
    </message>
</context>
<context>
    <name>common::Manual</name>
    <message>
        <source>The manual %1 could not be opened: the desktop has no program that shows it.</source>
        <translation>Das Handbuch %1 konnte nicht geöffnet werden: Die Arbeitsumgebung hat kein Programm, das es anzeigt.</translation>
    </message>
    <message>
        <source>The manual was not found; it was looked for as %1.</source>
        <translation>Das Handbuch wurde nicht gefunden; gesucht wurde es als %1.</translation>
    </message>
    <message>
        <source> and as </source>
        <translation> und als </translation>
    </message>
    <message>
        <source>The folder %1 could not be made: %2</source>
        <translation>Der Ordner %1 konnte nicht angelegt werden: %2</translation>
    </message>
    <message>
        <source>The folder %1 could not be shown: the desktop has no file manager to show it.</source>
        <translation>Der Ordner %1 konnte nicht angezeigt werden: Die Arbeitsumgebung hat keine Dateiverwaltung, die ihn anzeigt.</translation>
    </message>
</context>
<context>
    <name>common::RecentSkinsMenu</name>
    <message>
        <source>Recent Skins</source>
        <translation>Zuletzt geöffnete Skins</translation>
    </message>
    <message>
        <source>%1 is no longer there</source>
        <translation>%1 ist nicht mehr vorhanden</translation>
    </message>
    <message>
        <source>No Recent Skins</source>
        <translation>Keine zuletzt geöffneten Skins</translation>
    </message>
    <message>
        <source>Clear Recent Skins</source>
        <translation>Liste leeren</translation>
    </message>
</context>
<context>
    <name>common::SkinPicker</name>
    <message>
        <source>Skin archives (%1);;All files (*)</source>
        <translation>Skin-Archive (%1);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Open Skin</source>
        <translation>Skin öffnen</translation>
    </message>
    <message>
        <source>Open Skin Folder</source>
        <translation>Skin-Ordner öffnen</translation>
    </message>
</context>
<context>
    <name>converter::ConverterWindow</name>
    <message>
        <source>Before saving, %1</source>
        <translation>Vor dem Speichern: %1</translation>
    </message>
    <message>
        <source>The folder %1 could not be synced, the skin saved may not last a power cut: %2</source>
        <translation>Der Ordner %1 konnte nicht synchronisiert werden, der gespeicherte Skin übersteht einen Stromausfall womöglich nicht: %2</translation>
    </message>
    <message>
        <source>the skin&apos;s own stand-ins</source>
        <translation>die eigenen Ersatzbilder des Skins</translation>
    </message>
    <message>
        <source>the fallback skin %1</source>
        <translation>der Ersatz-Skin %1</translation>
    </message>
    <message>
        <source>Missing bitmaps: %1</source>
        <translation>Fehlende Bitmaps: %1</translation>
    </message>
    <message>
        <source>, then </source>
        <translation>, dann </translation>
    </message>
    <message>
        <source>Open Import File</source>
        <translation>Importdatei öffnen</translation>
    </message>
    <message>
        <source>Import files (*.imp *.IMP);;All files (*)</source>
        <translation>Importdateien (*.imp *.IMP);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Save Path</source>
        <translation>Speicherort</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>Save as Quoril Skin</source>
        <translation>Als Quoril-Skin
speichern</translation>
    </message>
    <message>
        <source>Save Path:</source>
        <translation>Speicherort:</translation>
    </message>
    <message>
        <source>Skin Name:</source>
        <translation>Skin-Name:</translation>
    </message>
    <message>
        <source>Choose the folder the skin is saved in</source>
        <translation>Den Ordner wählen, in dem der Skin gespeichert wird</translation>
    </message>
    <message>
        <source>Skin directory</source>
        <translation>Skin-Ordner</translation>
    </message>
    <message>
        <source>Import File</source>
        <translation>Importdatei</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Open Skin…</source>
        <translation>Skin ö&amp;ffnen…</translation>
    </message>
    <message>
        <source>Open Skin &amp;Folder…</source>
        <translation>Skin-&amp;Ordner öffnen…</translation>
    </message>
    <message>
        <source>Open &amp;Import File…</source>
        <translation>&amp;Importdatei öffnen…</translation>
    </message>
    <message>
        <source>Open Import Fol&amp;der</source>
        <translation>Import-Ordner &amp;anzeigen</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Speichern</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>&amp;Manual</source>
        <translation>Hand&amp;buch</translation>
    </message>
    <message>
        <source>&amp;About Trelvane</source>
        <translation>Ü&amp;ber Trelvane</translation>
    </message>
    <message>
        <source>Browse for the Save Path</source>
        <translation>Speicherort suchen</translation>
    </message>
    <message>
        <source>Skin Name</source>
        <translation>Skin-Name</translation>
    </message>
    <message>
        <source>Bitmap %1</source>
        <translation>Bitmap %1</translation>
    </message>
    <message>
        <source>Waiting for the lock of %1, held by another run</source>
        <translation>Warten auf die Sperre von %1, die ein anderer Lauf hält</translation>
    </message>
    <message>
        <source>Stop Waiting</source>
        <translation>Nicht mehr warten</translation>
    </message>
    <message>
        <source>Problems of the last run: %1</source>
        <translation>Probleme des letzten Durchlaufs: %1</translation>
    </message>
    <message>
        <source>Please select an import file!</source>
        <translation>Bitte eine Importdatei auswählen!</translation>
    </message>
    <message>
        <source>Quoril Pro Skin Converter  V1.0</source>
        <translation>Quoril Pro Skin-Konverter  V1.0</translation>
    </message>
    <message>
        <source>Open import file…</source>
        <translation>Importdatei öffnen…</translation>
    </message>
    <message>
        <source>Browse…</source>
        <translation>Durchsuchen…</translation>
    </message>
    <message>
        <source>Fresh bitmaps for every skin</source>
        <translation>Neue Bitmaps für jeden Skin</translation>
    </message>
    <message>
        <source>Reset the bitmaps</source>
        <translation>Bitmaps zurücksetzen</translation>
    </message>
    <message>
        <source>Turns Winamp skins into Quoril Pro skins with an import file.</source>
        <translation>Macht aus Winamp-Skins mit einer Importdatei Quoril-Pro-Skins.</translation>
    </message>
</context>
<context>
    <name>converter::GapFillingMenu</name>
    <message>
        <source>Choose a skin folder or archive</source>
        <translation>Einen Skin-Ordner oder ein Skin-Archiv wählen</translation>
    </message>
    <message>
        <source>Missing Bitmaps</source>
        <translation>Fehlende Bitmaps</translation>
    </message>
    <message>
        <source>Use the Skin&apos;s Own Stand-ins</source>
        <translation>Eigene Ersatzbilder des Skins verwenden</translation>
    </message>
    <message>
        <source>Fallback Skin…</source>
        <translation>Ersatz-Skin…</translation>
    </message>
    <message>
        <source>Fallback Skin Folder…</source>
        <translation>Ersatz-Skin-Ordner…</translation>
    </message>
    <message>
        <source>No Fallback Skin</source>
        <translation>Kein Ersatz-Skin</translation>
    </message>
</context>
<context>
    <name>converter::GapFillingSetup</name>
    <message>
        <source>%1; no file is taken from it</source>
        <translation>%1; aus ihm wird keine Datei genommen</translation>
    </message>
    <message>
        <source>%1=%2: only 1 turns stand-ins on, so they stay off</source>
        <translation>%1=%2: nur 1 schaltet Ersatzbilder ein, sie bleiben also aus</translation>
    </message>
</context>
<context>
    <name>converter::Notify</name>
    <message>
        <source>Invalid bitmap number (Must be 0 to 2)!</source>
        <translation>Ungültige Bitmapnummer (muss 0 bis 2 sein)!</translation>
    </message>
    <message>
        <source>Skin saved!</source>
        <translation>Skin gespeichert!</translation>
    </message>
</context>
<context>
    <name>converter::PixelOrigins</name>
    <message>
        <source>line %1: %2</source>
        <translation>Zeile %1: %2</translation>
    </message>
    <message>
        <source>bitmap %1, pixel %2,%3
</source>
        <translation>Bitmap %1, Pixel %2,%3
</translation>
    </message>
    <message>
        <source>%1, pixel %2,%3</source>
        <translation>%1, Pixel %2,%3</translation>
    </message>
    <message>
        <source>background: nothing has painted it yet</source>
        <translation>Hintergrund: noch nichts hat es gemalt</translation>
    </message>
    <message>
        <source>background: the bitmap grew by %1</source>
        <translation>Hintergrund: die Bitmap wuchs durch %1</translation>
    </message>
    <message>
        <source>%1
assigned by %2</source>
        <translation>%1
zugewiesen durch %2</translation>
    </message>
    <message>
        <source>painted by %1
from %2</source>
        <translation>gemalt durch %1
aus %2</translation>
    </message>
    <message>
        <source>
(an earlier run: %1 on %2)</source>
        <translation>
(ein früherer Durchlauf: %1 auf %2)</translation>
    </message>
</context>
<context>
    <name>converter::WindowDiagnostics</name>
    <message>
        <source>%1 on %2</source>
        <translation>%1 auf %2</translation>
    </message>
    <message numerus="yes">
        <source>%n pixels of bitmap %1 come from an earlier run (%2)</source>
        <translation>
            <numerusform>%n Pixel von Bitmap %1 stammt aus einem früheren Durchlauf (%2)</numerusform>
            <numerusform>%n Pixel von Bitmap %1 stammen aus einem früheren Durchlauf (%2)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n pixels of bitmap %1 come from earlier runs (%2)</source>
        <translation>
            <numerusform>%n Pixel von Bitmap %1 stammt aus früheren Durchläufen (%2)</numerusform>
            <numerusform>%n Pixel von Bitmap %1 stammen aus früheren Durchläufen (%2)</numerusform>
        </translation>
    </message>
    <message>
        <source>line %1: </source>
        <translation>Zeile %1: </translation>
    </message>
    <message>
        <source>Not converted</source>
        <translation>Nicht umgewandelt</translation>
    </message>
    <message>
        <source>Not saved</source>
        <translation>Nicht gespeichert</translation>
    </message>
    <message>
        <source>Saved</source>
        <translation>Gespeichert</translation>
    </message>
    <message>
        <source>Waiting</source>
        <translation>Wartet</translation>
    </message>
    <message>
        <source>The skin was not converted: %1</source>
        <translation>Der Skin wurde nicht umgewandelt: %1</translation>
    </message>
    <message>
        <source>The skin was not saved: %1</source>
        <translation>Der Skin wurde nicht gespeichert: %1</translation>
    </message>
    <message>
        <source>The skin was saved as %1</source>
        <translation>Der Skin wurde gespeichert als %1</translation>
    </message>
    <message>
        <source>Not run again yet: %1</source>
        <translation>Noch nicht erneut gelaufen: %1</translation>
    </message>
    <message>
        <source>The run said: %1</source>
        <translation>Der Durchlauf meldete: %1</translation>
    </message>
    <message>
        <source>Last run, %1: %2</source>
        <translation>Letzter Durchlauf, %1: %2</translation>
    </message>
    <message>
        <source>and %1 more</source>
        <translation>und %1 weitere</translation>
    </message>
</context>
<context>
    <name>viewer::ViewerWindow</name>
    <message>
        <source>Selected Skin  (Double-click image to edit in %1)</source>
        <translation>Gewählter Skin  (Doppelklick aufs Bild öffnet es in %1)</translation>
    </message>
    <message>
        <source>Selected Skin  (Double-click opens %1)</source>
        <translation>Gewählter Skin  (Doppelklick öffnet %1)</translation>
    </message>
    <message>
        <source>Selected Skin  (No image editor is set for BMP files)</source>
        <translation>Gewählter Skin  (Kein Bildeditor für BMP-Dateien)</translation>
    </message>
    <message numerus="yes">
        <source>Kept edits are waiting in %1 (%n bitmaps)</source>
        <translation>
            <numerusform>Aufbewahrte Bearbeitungen warten in %1 (%n Bitmap)</numerusform>
            <numerusform>Aufbewahrte Bearbeitungen warten in %1 (%n Bitmaps)</numerusform>
        </translation>
    </message>
    <message>
        <source>Orlenda V1.0</source>
        <translation>Orlenda V1.0</translation>
    </message>
    <message>
        <source>no bitmap</source>
        <translation>keine Bitmap</translation>
    </message>
    <message>
        <source>Skin folders</source>
        <translation>Skin-Ordner</translation>
    </message>
    <message>
        <source>NONE</source>
        <translation>KEINER</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Open Skin…</source>
        <translation>Skin ö&amp;ffnen…</translation>
    </message>
    <message>
        <source>Open Skin &amp;Folder…</source>
        <translation>Skin-&amp;Ordner öffnen…</translation>
    </message>
    <message>
        <source>&amp;Reload</source>
        <translation>&amp;Neu laden</translation>
    </message>
    <message>
        <source>Open in &amp;Editor</source>
        <translation>Im &amp;Editor öffnen</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>&amp;Manual</source>
        <translation>Hand&amp;buch</translation>
    </message>
    <message>
        <source>&amp;About Orlenda</source>
        <translation>Ü&amp;ber Orlenda</translation>
    </message>
    <message>
        <source>%1 cannot take the changed %2: %3. Your edit is kept in %4</source>
        <translation>%1 kann die geänderte %2 nicht aufnehmen: %3. Ihre Bearbeitung wird in %4 aufbewahrt</translation>
    </message>
    <message>
        <source>%1: write the changed %2 back into the archive?</source>
        <translation>%1: die geänderte %2 ins Archiv zurückschreiben?</translation>
    </message>
    <message>
        <source>
%1 has another name (a hard link), which keeps the skin as it was.</source>
        <translation>
%1 hat einen weiteren Namen (einen harten Link), der den Skin unverändert behält.</translation>
    </message>
    <message>
        <source>
%1 has %2 other names (hard links), which keep the skin as it was.</source>
        <translation>
%1 hat %2 weitere Namen (harte Links), die den Skin unverändert behalten.</translation>
    </message>
    <message>
        <source>The changed %1 is kept in %2</source>
        <translation>Die geänderte %1 wird in %2 aufbewahrt</translation>
    </message>
    <message>
        <source>%1 changed since %2 was opened: your edit is kept in %3</source>
        <translation>%1 hat sich geändert, seit %2 geöffnet wurde: Ihre Bearbeitung wird in %3 aufbewahrt</translation>
    </message>
    <message>
        <source>%1 was not changed: %2. The changed %3 is kept in %4</source>
        <translation>%1 wurde nicht geändert: %2. Die geänderte %3 wird in %4 aufbewahrt</translation>
    </message>
    <message>
        <source>Changed bitmaps not written back into their archives are kept in:
</source>
        <translation>Geänderte Bitmaps, die nicht in ihre Archive zurückgeschrieben wurden, werden aufbewahrt in:
</translation>
    </message>
    <message>
        <source>Copies the editor may still have open are kept in:
</source>
        <translation>Kopien, die der Editor womöglich noch geöffnet hat, werden aufbewahrt in:
</translation>
    </message>
    <message>
        <source>These copies of bitmaps could not be removed:
</source>
        <translation>Diese Kopien von Bitmaps konnten nicht entfernt werden:
</translation>
    </message>
    <message>
        <source>%1, missing</source>
        <translation>%1, fehlt</translation>
    </message>
    <message>
        <source>cannot be shown: %1</source>
        <translation>kann nicht angezeigt werden: %1</translation>
    </message>
    <message>
        <source>The skin viewer: shows the fifteen bitmaps of a Winamp skin, and opens each in the image editor.</source>
        <translation>Der Skin-Betrachter: zeigt die fünfzehn Bitmaps eines Winamp-Skins und öffnet jede im Bildeditor.</translation>
    </message>
</context>
</TS>
