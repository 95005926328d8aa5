<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>AlarmEditor</name>
    <message>
        <source>Alarm Detail</source>
        <translation>Alarm</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbre&amp;chen</translation>
    </message>
    <message>
        <source>Timing</source>
        <translation>Zeitplan</translation>
    </message>
    <message>
        <source>Time to Start Alarm signals</source>
        <translation>Beginn der Alarmsignale</translation>
    </message>
    <message>
        <source>Minutes between alarms</source>
        <translation>Minuten zwischen den Alarmen</translation>
    </message>
    <message>
        <source>Time to end Alarm signals</source>
        <translation>Ende der Alarmsignale</translation>
    </message>
    <message>
        <source>Alarm Message</source>
        <translation>Alarmnachricht</translation>
    </message>
    <message>
        <source>Should this Alarm automatically dismiss itself?</source>
        <translation>Soll sich dieser Alarm von selbst schließen?</translation>
    </message>
    <message>
        <source>How many seconds before Alarm is dismissed?</source>
        <translation>Nach wie vielen Sekunden schließt sich der Alarm?</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Abspielen</translation>
    </message>
    <message>
        <source>Bitmap Files (*.bmp)</source>
        <translation>Bitmap-Dateien (*.bmp)</translation>
    </message>
    <message>
        <source>Wave Files (*.wav)</source>
        <translation>Wave-Dateien (*.wav)</translation>
    </message>
    <message>
        <source>Cannot play the sound %1: %2.</source>
        <translation>Der Klang %1 kann nicht abgespielt werden: %2.</translation>
    </message>
    <message>
        <source>&amp;Mon</source>
        <translation>&amp;Mo</translation>
    </message>
    <message>
        <source>T&amp;ue</source>
        <translation>&amp;Di</translation>
    </message>
    <message>
        <source>&amp;Wed</source>
        <translation>M&amp;i</translation>
    </message>
    <message>
        <source>T&amp;hur</source>
        <translation>D&amp;o</translation>
    </message>
    <message>
        <source>&amp;Fri</source>
        <translation>&amp;Fr</translation>
    </message>
    <message>
        <source>S&amp;at</source>
        <translation>S&amp;a</translation>
    </message>
    <message>
        <source>Su&amp;n</source>
        <translation>&amp;So</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>S&amp;peichern</translation>
    </message>
    <message>
        <source>&amp;Revert</source>
        <translation>&amp;Verwerfen</translation>
    </message>
    <message>
        <source>S&amp;tart</source>
        <translation>Be&amp;ginn</translation>
    </message>
    <message>
        <source>Re&amp;peating</source>
        <translation>Wieder&amp;holen</translation>
    </message>
    <message>
        <source>Rep&amp;eat</source>
        <translation>A&amp;lle</translation>
    </message>
    <message>
        <source>En&amp;d Time</source>
        <translation>&amp;Ende</translation>
    </message>
    <message>
        <source>&amp;Visual</source>
        <translation>Sichtba&amp;r</translation>
    </message>
    <message>
        <source>Messa&amp;ge</source>
        <translation>&amp;Nachricht</translation>
    </message>
    <message>
        <source>Auto D&amp;ismiss</source>
        <translation>A&amp;utomatisch schließen</translation>
    </message>
    <message>
        <source>Picture Fi&amp;le</source>
        <translation>Bildda&amp;tei</translation>
    </message>
    <message>
        <source>&amp;Choose ...</source>
        <translation>Aus&amp;wählen ...</translation>
    </message>
    <message>
        <source>Picture preview</source>
        <translation>Bildvorschau</translation>
    </message>
    <message>
        <source>The picture the pop-up shows, from the picture file</source>
        <translation>Das Bild, das das Alarmfenster zeigt, aus der Bilddatei</translation>
    </message>
    <message>
        <source>Audi&amp;ble</source>
        <translation>Hör&amp;bar</translation>
    </message>
    <message>
        <source>S&amp;ound File</source>
        <translation>&amp;Klangdatei</translation>
    </message>
    <message>
        <source>Plays the sound file once, to try it</source>
        <translation>Spielt die Klangdatei einmal zur Probe ab</translation>
    </message>
    <message>
        <source>Choose sound file</source>
        <translation>Klangdatei auswählen</translation>
    </message>
    <message>
        <source>This alarm will neither show nor sound</source>
        <translation>Dieser Alarm zeigt nichts und klingt nicht</translation>
    </message>
    <message>
        <source>The sound file cannot be played: %1</source>
        <translation>Die Klangdatei kann nicht abgespielt werden: %1</translation>
    </message>
    <message>
        <source>The picture file cannot be shown: there is no such file</source>
        <translation>Die Bilddatei kann nicht gezeigt werden: Es gibt sie nicht</translation>
    </message>
    <message>
        <source>The picture file cannot be shown: it holds no picture the program can read</source>
        <translation>Die Bilddatei kann nicht gezeigt werden: Sie enthält kein Bild, das das Programm lesen kann</translation>
    </message>
    <message>
        <source>Ends before it starts: it repeats from %1 through midnight until %2 the next morning</source>
        <translation>Endet vor dem Beginn: Er wiederholt sich von %1 über Mitternacht bis %2 am nächsten Morgen</translation>
    </message>
    <message>
        <source>Ends when it starts: it fires only at its start</source>
        <translation>Endet mit dem Beginn: Er meldet sich nur zu Beginn</translation>
    </message>
    <message>
        <source>Pictures (%1)</source>
        <translation>Bilder (%1)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Sound Files (%1)</source>
        <translation>Klangdateien (%1)</translation>
    </message>
</context>
<context>
    <name>AlarmListPage</name>
    <message>
        <source>Alarms</source>
        <translation>Alarme</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Application Name</source>
        <translation>Programmname</translation>
    </message>
    <message>
        <source>Current Time</source>
        <translation>Uhrzeit</translation>
    </message>
    <message>
        <source>Time of next alarm</source>
        <translation>Nächster Alarm</translation>
    </message>
    <message>
        <source>Time til next alarm</source>
        <translation>Restzeit</translation>
    </message>
    <message>
        <source>Application Settings</source>
        <translation>Programm</translation>
    </message>
    <message>
        <source>%1, snoozed</source>
        <translation>%1, schlummert</translation>
    </message>
    <message>
        <source>A&amp;larms</source>
        <translation>A&amp;larme</translation>
    </message>
    <message>
        <source>&amp;Add</source>
        <translation>&amp;Hinzufügen</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
    <message>
        <source>&amp;Remove</source>
        <translation>&amp;Entfernen</translation>
    </message>
    <message>
        <source>&amp;Test</source>
        <translation>&amp;Testen</translation>
    </message>
    <message>
        <source>Tas&amp;kbar</source>
        <translation>Tas&amp;kleiste</translation>
    </message>
    <message>
        <source>&amp;Window</source>
        <translation>&amp;Fenster</translation>
    </message>
    <message>
        <source>Alarm &amp;In Front</source>
        <translation>Im &amp;Vordergrund</translation>
    </message>
    <message>
        <source>A&amp;gressive</source>
        <translation>A&amp;ufdringlich</translation>
    </message>
    <message>
        <source>&amp;Minimize to Tray</source>
        <translation>&amp;Ins Tray minimieren</translation>
    </message>
    <message>
        <source>&amp;Start at login</source>
        <translation>&amp;Autostart</translation>
    </message>
    <message>
        <source>S&amp;nooze:</source>
        <translation>Schlummer&amp;n</translation>
    </message>
    <message>
        <source>min</source>
        <translation>min</translation>
    </message>
    <message>
        <source>&amp;Hold alarms during full screen</source>
        <translation>Alarme bei Vollbild &amp;zurückhalten</translation>
    </message>
    <message>
        <source>An alarm that falls due while another program fills the screen waits until it no longer does.</source>
        <translation>Ein Alarm, der fällig wird, während ein anderes Programm den ganzen Bildschirm füllt, wartet, bis es das nicht mehr tut.</translation>
    </message>
    <message>
        <source>Follow &amp;do not disturb</source>
        <translation>„Nicht stören“ &amp;respektieren</translation>
    </message>
    <message>
        <source>Alarms wait while the desktop&apos;s notifications are silenced or the screen is locked.</source>
        <translation>Alarme warten, solange die Benachrichtigungen der Arbeitsumgebung stummgeschaltet sind oder der Bildschirm gesperrt ist.</translation>
    </message>
    <message>
        <source>Skip &amp;break reminders while I am away for</source>
        <translation>&amp;Pausenerinnerungen auslassen, wenn ich</translation>
    </message>
    <message>
        <source>minutes</source>
        <comment>away for N minutes</comment>
        <translation>Minuten weg bin</translation>
    </message>
    <message>
        <source>This desktop does not tell how long you have been away.</source>
        <translation>Diese Arbeitsumgebung teilt nicht mit, wie lange Sie abwesend sind.</translation>
    </message>
    <message>
        <source>Minutes away before break reminders are skipped</source>
        <translation>Minuten Abwesenheit, nach denen Pausenerinnerungen ausgelassen werden</translation>
    </message>
    <message>
        <source>%1 on %2</source>
        <comment>the time an alarm is due, then its day</comment>
        <translation>%1, %2</translation>
    </message>
    <message>
        <source>dd mmm</source>
        <comment>the day an alarm is due</comment>
        <translation>d. mmm</translation>
    </message>
    <message>
        <source>&amp;Undo</source>
        <translation>Rückgän&amp;gig</translation>
    </message>
    <message>
        <source>Puts back the alarm removed last (Ctrl+Z)</source>
        <translation>Stellt den zuletzt entfernten Alarm wieder her (Strg+Z)</translation>
    </message>
</context>
<context>
    <name>Application</name>
    <message>
        <source>%1 (%2)</source>
        <comment>the title, then a note that stays on it</comment>
        <translation>%1 (%2)</translation>
    </message>
</context>
<context>
    <name>AutostartEntry</name>
    <message>
        <source>The program could not be taken out of the session start:</source>
        <translation>Das Programm konnte nicht aus dem Sitzungsstart entfernt werden:</translation>
    </message>
    <message>
        <source>The program could not be added to the session start:</source>
        <translation>Das Programm konnte nicht zum Sitzungsstart hinzugefügt werden:</translation>
    </message>
    <message>
        <source>Its folder&apos;s name is not valid text (UTF-8), which a desktop entry cannot name. Move the program to a folder with another name.</source>
        <translation>Der Name seines Ordners ist kein gültiger Text (UTF-8), den ein Desktop-Eintrag nennen könnte. Verschieben Sie das Programm in einen Ordner mit einem anderen Namen.</translation>
    </message>
    <message>
        <source>Its path holds a percent sign (%), which desktops cannot start from a session entry. Move the program to a folder with another name.</source>
        <translation>Sein Pfad enthält ein Prozentzeichen (%), mit dem Desktops es nicht aus einem Sitzungseintrag starten können. Verschieben Sie das Programm in einen Ordner mit einem anderen Namen.</translation>
    </message>
    <message>
        <source>The program cannot tell where its own file is, so no entry can name it.</source>
        <translation>Das Programm kann nicht feststellen, wo seine eigene Datei liegt, daher kann kein Eintrag es nennen.</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>A break-reminder alarm clock: it shows the time and the time left until the next alarm, and reminds you to take a break with a sound and a pop-up.
Alarms and options are set in the program&apos;s preferences.</source>
        <translation>Ein Pausenwecker: Er zeigt die Uhrzeit und die Zeit bis zum nächsten Alarm und erinnert Sie mit einem Ton und einem Fenster an Ihre Pause.
Alarme und Optionen stellen Sie in den Einstellungen des Programms ein.</translation>
    </message>
    <message>
        <source>Show this help and exit.</source>
        <translation>Diese Hilfe zeigen und beenden.</translation>
    </message>
    <message>
        <source>Show the program&apos;s version and exit.</source>
        <translation>Die Version des Programms zeigen und beenden.</translation>
    </message>
    <message>
        <source>Unexpected argument &apos;%1&apos;.</source>
        <translation>Unerwartetes Argument &apos;%1&apos;.</translation>
    </message>
    <message>
        <source>%1: the program&apos;s file holds no version information.
</source>
        <translation>%1: Die Programmdatei enthält keine Versionsangaben.
</translation>
    </message>
</context>
<context>
    <name>DateTimeFormat</name>
    <message>
        <source>h:nnam/pm</source>
        <comment>the time of day; h, nn and am/pm as in FormatDateTime</comment>
        <translation>h:nn</translation>
    </message>
</context>
<context>
    <name>EIniError</name>
    <message>
        <source>Problem with IniManager</source>
        <translation>Problem mit dem IniManager</translation>
    </message>
    <message>
        <source>Internal Assertion failed: %s</source>
        <translation>Interne Zusicherung fehlgeschlagen: %s</translation>
    </message>
    <message>
        <source>Cannot change active TKwIniSource component</source>
        <translation>Die aktive TKwIniSource-Komponente kann nicht geändert werden</translation>
    </message>
    <message>
        <source>TKwIniPrefSource Component is not active</source>
        <translation>Die TKwIniPrefSource-Komponente ist nicht aktiv</translation>
    </message>
    <message>
        <source>No assigned TIniPrefSource</source>
        <translation>Keine TIniPrefSource zugewiesen</translation>
    </message>
    <message>
        <source>Incorrect IniPrefSource property found</source>
        <translation>Falsche IniPrefSource-Eigenschaft gefunden</translation>
    </message>
    <message>
        <source>TKwIniProperty method not overridden</source>
        <translation>TKwIniProperty-Methode nicht überschrieben</translation>
    </message>
    <message>
        <source>Cannot convert string to Boolean</source>
        <translation>Text kann nicht in einen Wahrheitswert umgewandelt werden</translation>
    </message>
    <message>
        <source>This kind of component not handled by this TKwIniComponent</source>
        <translation>Diese Art von Komponente wird von dieser TKwIniComponent nicht behandelt</translation>
    </message>
    <message>
        <source>Requested Property not found by TKwIniSimpleProperty</source>
        <translation>Die angeforderte Eigenschaft wurde von TKwIniSimpleProperty nicht gefunden</translation>
    </message>
    <message>
        <source>Property type not handled by TKwIniSimpleProperty</source>
        <translation>Dieser Eigenschaftstyp wird von TKwIniSimpleProperty nicht behandelt</translation>
    </message>
    <message>
        <source>No assigned TKwIniComponent</source>
        <translation>Keine TKwIniComponent zugewiesen</translation>
    </message>
    <message>
        <source>No assigned TComponent</source>
        <translation>Keine TComponent zugewiesen</translation>
    </message>
</context>
<context>
    <name>ErrorReportingApplication</name>
    <message>
        <source>Unexpected error, the program ends: %1</source>
        <translation>Unerwarteter Fehler, das Programm wird beendet: %1</translation>
    </message>
    <message>
        <source>an exception of an unknown type</source>
        <translation>eine Ausnahme unbekannter Art</translation>
    </message>
</context>
<context>
    <name>MessageBox</name>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
</context>
<context>
    <name>ProgramName</name>
    <message>
        <source>Restiq Alarm</source>
        <translation>Restiq Alarm</translation>
    </message>
</context>
<context>
    <name>QFileDialog</name>
    <message>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
</context>
<context>
    <name>SingleInstance</name>
    <message>
        <source>Cannot listen on %1: %2</source>
        <translation>Auf %1 kann nicht gewartet werden: %2</translation>
    </message>
    <message>
        <source>Cannot listen on %1: the path is too long</source>
        <translation>Auf %1 kann nicht gewartet werden: der Pfad ist zu lang</translation>
    </message>
    <message>
        <source>Cannot export %1 on the session bus</source>
        <translation>%1 kann nicht auf dem Sitzungsbus angeboten werden</translation>
    </message>
    <message>
        <source>Cannot take the name %1 on the session bus: %2</source>
        <translation>Der Name %1 kann auf dem Sitzungsbus nicht belegt werden: %2</translation>
    </message>
    <message>
        <source>there is no runtime folder</source>
        <translation>es gibt keinen Laufzeitordner</translation>
    </message>
    <message>
        <source>the runtime folder %1 is not the user&apos;s own with mode 0700</source>
        <translation>der Laufzeitordner %1 gehört nicht dem Benutzer selbst oder hat nicht den Modus 0700</translation>
    </message>
    <message>
        <source>no socket in the runtime folder</source>
        <translation>kein Socket im Laufzeitordner</translation>
    </message>
    <message>
        <source>there is no session bus</source>
        <translation>es gibt keinen Sitzungsbus</translation>
    </message>
    <message>
        <source>the name %1 on the session bus belongs to another user</source>
        <translation>der Name %1 auf dem Sitzungsbus gehört einem anderen Benutzer</translation>
    </message>
    <message>
        <source>the session bus refused the name %1</source>
        <translation>der Sitzungsbus verweigert den Namen %1</translation>
    </message>
    <message>
        <source>Running without a hand-over, a second start cannot bring this program forward: %1.</source>
        <translation>Läuft ohne Übergabe, ein zweiter Start kann dieses Programm nicht nach vorn holen: %1.</translation>
    </message>
    <message>
        <source>Another program took over the lock %1 after this one&apos;s was replaced.</source>
        <translation>Ein anderes Programm hat die Sperre %1 übernommen, nachdem die dieses Programms ersetzt wurde.</translation>
    </message>
    <message>
        <source>it is replaced again and again</source>
        <translation>sie wird immer wieder ersetzt</translation>
    </message>
    <message>
        <source>it is a link</source>
        <translation>sie ist ein Link</translation>
    </message>
    <message>
        <source>it is not a file of the user&apos;s own</source>
        <translation>sie ist keine eigene Datei des Benutzers</translation>
    </message>
</context>
<context>
    <name>Sound</name>
    <message>
        <source>no sound output is available</source>
        <translation>es gibt keine Tonausgabe</translation>
    </message>
    <message>
        <source>the sound output takes no format the sound can be converted to</source>
        <translation>die Tonausgabe nimmt kein Format an, in das sich der Klang umwandeln lässt</translation>
    </message>
    <message>
        <source>the sound server cannot be reached</source>
        <translation>der Tonserver ist nicht erreichbar</translation>
    </message>
    <message>
        <source>the sound output cannot be opened</source>
        <translation>die Tonausgabe lässt sich nicht öffnen</translation>
    </message>
    <message>
        <source>sounds play only on the program&apos;s main thread</source>
        <translation>Klänge spielen nur im Hauptthread des Programms</translation>
    </message>
    <message>
        <source>Cannot play the sound %1: %2</source>
        <translation>Der Klang %1 kann nicht abgespielt werden: %2</translation>
    </message>
    <message>
        <source>the program&apos;s sound module is missing</source>
        <translation>das Tonmodul des Programms fehlt</translation>
    </message>
    <message>
        <source>the program&apos;s sound module cannot be loaded (%1)</source>
        <translation>das Tonmodul des Programms lässt sich nicht laden (%1)</translation>
    </message>
    <message>
        <source>its sample rate of %1 Hz is too low to be played</source>
        <translation>seine Abtastrate von %1 Hz ist zu niedrig zum Abspielen</translation>
    </message>
</context>
<context>
    <name>SoundFile</name>
    <message>
        <source>no file is named</source>
        <translation>es ist keine Datei genannt</translation>
    </message>
    <message>
        <source>it is a folder, not a file</source>
        <translation>es ist ein Ordner, keine Datei</translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation>es ist keine gewöhnliche Datei</translation>
    </message>
    <message>
        <source>the file names no sample rate or no channels</source>
        <translation>die Datei nennt keine Abtastrate oder keine Kanäle</translation>
    </message>
    <message>
        <source>the file holds no sound</source>
        <translation>die Datei enthält keinen Klang</translation>
    </message>
</context>
<context>
    <name>Startup</name>
    <message>
        <source>%1 is already running for %2, but does not answer.</source>
        <translation>%1 läuft bereits für %2, antwortet aber nicht.</translation>
    </message>
    <message>
        <source>%1 does not save its settings to %2 while it runs: %3.</source>
        <translation>%1 speichert seine Einstellungen nicht in %2, solange es läuft: %3.</translation>
    </message>
    <message>
        <source>settings not saved</source>
        <translation>Einstellungen werden nicht gespeichert</translation>
    </message>
    <message>
        <source>its lock %1 cannot be taken (%2)</source>
        <translation>seine Sperre %1 kann nicht gesetzt werden (%2)</translation>
    </message>
    <message>
        <source>another program took over its lock</source>
        <translation>ein anderes Programm hat seine Sperre übernommen</translation>
    </message>
</context>
<context>
    <name>TAlarmListBox</name>
    <message>
        <source>%1, &quot;%2&quot;</source>
        <comment>an alarm&apos;s time, then its message</comment>
        <translation>%1, &quot;%2&quot;</translation>
    </message>
</context>
<context>
    <name>TAlarmSetting</name>
    <message>
        <source>Sunday</source>
        <translation>Sonntag</translation>
    </message>
    <message>
        <source>Monday</source>
        <translation>Montag</translation>
    </message>
    <message>
        <source>Tuesday</source>
        <translation>Dienstag</translation>
    </message>
    <message>
        <source>Wednesday</source>
        <translation>Mittwoch</translation>
    </message>
    <message>
        <source>Thursday</source>
        <translation>Donnerstag</translation>
    </message>
    <message>
        <source>Friday</source>
        <translation>Freitag</translation>
    </message>
    <message>
        <source>Saturday</source>
        <translation>Samstag</translation>
    </message>
    <message>
        <source>At %s on %s</source>
        <translation>Um %s am %s</translation>
    </message>
    <message>
        <source>&lt;never&gt;</source>
        <translation>&lt;nie&gt;</translation>
    </message>
    <message>
        <source>From %s to %s on %s, &quot;%s&quot; every %d minutes</source>
        <translation>Von %s bis %s an %s, &quot;%s&quot; alle %d Minuten</translation>
    </message>
    <message>
        <source>dd mmm yyyy</source>
        <translation>d. mmm yyyy</translation>
    </message>
</context>
<context>
    <name>TAlarm_Form</name>
    <message>
        <source>The time is 12:00pm</source>
        <translation>Es ist 12:00pm</translation>
    </message>
    <message>
        <source>Next alarm in 5 minutes</source>
        <translation>Nächster Alarm in 5 Minuten</translation>
    </message>
    <message>
        <source>Auto Dismiss in 10</source>
        <translation>Schließt sich in 10</translation>
    </message>
    <message>
        <source>It is now </source>
        <translation>Es ist jetzt </translation>
    </message>
    <message>
        <source>Next alarm in %d minute(s)</source>
        <translation>Nächster Alarm in %d Minute(n)</translation>
    </message>
    <message>
        <source>Auto Dismiss in %d:%2.2d</source>
        <translation>Schließt sich in %d:%2.2d</translation>
    </message>
    <message>
        <source>Auto Dismiss in %d</source>
        <translation>Schließt sich in %d</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>&amp;Snooze</source>
        <translation>&amp;Schlummern</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>Anzeigen</translation>
    </message>
</context>
<context>
    <name>TFR_About</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>About this program</source>
        <translation>Über dieses Programm</translation>
    </message>
    <message>
        <source>%1 logo</source>
        <translation>Logo von %1</translation>
    </message>
</context>
<context>
    <name>TFR_AboutBox</name>
    <message>
        <source>Hello! We wrote Restiq Alarm because we kept forgetting to get up from the computer. Long spells at the keyboard make wrists, backs and eyes hurt, and a clock that nudges you to take regular breaks is an easy way to avoid that.</source>
        <translation>Hallo! Wir haben Restiq Alarm geschrieben, weil wir immer wieder vergessen haben, vom Computer aufzustehen. Lange Zeit an der Tastatur lässt Handgelenke, Rücken und Augen schmerzen, und eine Uhr, die an regelmäßige Pausen erinnert, ist ein einfacher Weg, das zu vermeiden.</translation>
    </message>
    <message>
        <source>We give it away for anyone to use, as a public service.</source>
        <translation>Wir geben es allen zur freien Nutzung, als Dienst an der Allgemeinheit.</translation>
    </message>
    <message>
        <source>It may well help you, but it is only a tool, not the whole answer: looking after your productivity and your career takes good habits, a good chair and some common sense too.</source>
        <translation>Es kann Ihnen gut helfen, ist aber nur ein Werkzeug, nicht die ganze Antwort: Wer auf seine Leistungsfähigkeit und seine Laufbahn achtet, braucht auch gute Gewohnheiten, einen guten Stuhl und etwas gesunden Menschenverstand.</translation>
    </message>
    <message>
        <source>There is no warranty of any kind. The only cost is a bit of disk space and memory, and your results may differ from ours.</source>
        <translation>Es gibt keinerlei Gewährleistung. Es kostet nur etwas Plattenplatz und Arbeitsspeicher, und Ihre Erfahrungen können von unseren abweichen.</translation>
    </message>
    <message>
        <source>If something hurts, please see a doctor. Don&apos;t wait for it to go away.</source>
        <translation>Wenn etwas schmerzt, gehen Sie bitte zum Arzt. Warten Sie nicht, bis es von selbst vergeht.</translation>
    </message>
    <message>
        <source>Take care, and enjoy your breaks!</source>
        <translation>Passen Sie auf sich auf, und genießen Sie Ihre Pausen!</translation>
    </message>
    <message>
        <source>Restiq Alarm</source>
        <translation>Restiq Alarm</translation>
    </message>
</context>
<context>
    <name>TIniFile</name>
    <message>
        <source>The settings file %1 was not read, because it is larger than %2 MB. The program goes on with its default settings and will leave that file as it is.</source>
        <translation>Die Einstellungsdatei %1 wurde nicht gelesen, weil sie größer als %2 MB ist. Das Programm läuft mit seinen Standardeinstellungen weiter und lässt die Datei unverändert.</translation>
    </message>
    <message>
        <source>The settings file %1 was not read, because it is not a regular file. The program goes on with its default settings and will leave that file as it is.</source>
        <translation>Die Einstellungsdatei %1 wurde nicht gelesen, weil sie keine gewöhnliche Datei ist. Das Programm läuft mit seinen Standardeinstellungen weiter und lässt die Datei unverändert.</translation>
    </message>
    <message>
        <source>Unable to write to %1</source>
        <translation>%1 kann nicht geschrieben werden</translation>
    </message>
</context>
<context>
    <name>TKwIniFormSource</name>
    <message>
        <source>Linked IniComponent %1 incorrectly linked</source>
        <translation>Die verknüpfte IniComponent %1 ist falsch verknüpft</translation>
    </message>
    <message>
        <source>Linked IniComponent did not respond to Removal message</source>
        <translation>Die verknüpfte IniComponent hat nicht auf die Entfernungsnachricht geantwortet</translation>
    </message>
</context>
<context>
    <name>TKwIniSimpleProperty</name>
    <message>
        <source>&apos;%1&apos; is not a valid integer value</source>
        <translation>&apos;%1&apos; ist keine gültige ganze Zahl</translation>
    </message>
</context>
<context>
    <name>TMain_Form</name>
    <message>
        <source>Restiq</source>
        <translation>Restiq</translation>
    </message>
    <message>
        <source>None Due</source>
        <translation>Keiner</translation>
    </message>
    <message>
        <source>Reset next alarm</source>
        <translation>Nächsten Alarm zurücksetzen</translation>
    </message>
    <message>
        <source>Setup</source>
        <translation>Optionen</translation>
    </message>
    <message>
        <source>Change Alarm settings and application options</source>
        <translation>Alarme und Programmoptionen ändern</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Über</translation>
    </message>
    <message>
        <source>About this software</source>
        <translation>Über dieses Programm</translation>
    </message>
    <message>
        <source>&amp;Minimize</source>
        <translation>&amp;Minimieren</translation>
    </message>
    <message>
        <source>&amp;Restore</source>
        <translation>&amp;Wiederherstellen</translation>
    </message>
    <message>
        <source>Re&amp;set Alarm</source>
        <translation>Alarm &amp;zurücksetzen</translation>
    </message>
    <message>
        <source>&amp;Preferences</source>
        <translation>&amp;Einstellungen</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>&amp;Über</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>No Alarm Due</source>
        <translation>Kein Alarm</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Titel</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Uhrzeit</translation>
    </message>
    <message>
        <source>Next Alarm</source>
        <translation>Nächster Alarm</translation>
    </message>
    <message>
        <source>Remaining</source>
        <translation>Restzeit</translation>
    </message>
    <message>
        <source>Pa&amp;use Alarms</source>
        <translation>Alarme &amp;pausieren</translation>
    </message>
    <message>
        <source>1&amp;5 minutes</source>
        <translation>1&amp;5 Minuten</translation>
    </message>
    <message>
        <source>&amp;30 minutes</source>
        <translation>&amp;30 Minuten</translation>
    </message>
    <message>
        <source>&amp;1 hour</source>
        <translation>&amp;1 Stunde</translation>
    </message>
    <message>
        <source>&amp;2 hours</source>
        <translation>&amp;2 Stunden</translation>
    </message>
    <message>
        <source>Until &amp;tomorrow</source>
        <translation>Bis &amp;morgen</translation>
    </message>
    <message>
        <source>&amp;Resume Alarms</source>
        <translation>Alarme &amp;fortsetzen</translation>
    </message>
    <message>
        <source>Paused</source>
        <translation>Pausiert</translation>
    </message>
    <message>
        <source>Paused until %1</source>
        <translation>Pausiert bis %1</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <comment>caption title: shown value</comment>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>Held: full screen</source>
        <translation>Wartet: Vollbild</translation>
    </message>
    <message>
        <source>Held: do not disturb</source>
        <translation>Wartet: Nicht stören</translation>
    </message>
    <message>
        <source>Held: screen locked</source>
        <translation>Wartet: Bildschirm gesperrt</translation>
    </message>
    <message>
        <source>Held</source>
        <translation>Wartet</translation>
    </message>
    <message>
        <source>The settings file %1 holds no settings, and no copy of it could be kept; it will be written over.</source>
        <translation>Die Einstellungsdatei %1 enthält keine Einstellungen, und es konnte keine Kopie von ihr aufbewahrt werden; sie wird überschrieben.</translation>
    </message>
    <message>
        <source>The settings file %1 holds no settings; a copy of it is kept as %2.</source>
        <translation>Die Einstellungsdatei %1 enthält keine Einstellungen; eine Kopie von ihr wird als %2 aufbewahrt.</translation>
    </message>
    <message>
        <source>%1 min</source>
        <comment>time left</comment>
        <translation>%1 Min.</translation>
    </message>
    <message>
        <source>%1 h %2 min</source>
        <comment>time left</comment>
        <translation>%1 Std. %2 Min.</translation>
    </message>
    <message>
        <source>%1, in %2</source>
        <comment>next alarm&apos;s time, time left</comment>
        <translation>%1, in %2</translation>
    </message>
    <message>
        <source>Next %1</source>
        <comment>next alarm&apos;s time and time left</comment>
        <translation>Nächster Alarm %1</translation>
    </message>
</context>
<context>
    <name>TSettings</name>
    <message>
        <source>Restiq Alarm Preferences</source>
        <translation>Restiq-Alarm-Einstellungen</translation>
    </message>
    <message>
        <source>I had problems loading the picture </source>
        <translation>Beim Laden dieses Bildes gab es Probleme: </translation>
    </message>
    <message numerus="yes">
        <source>and %n more</source>
        <translation>
            <numerusform>und %n weiteres</numerusform>
            <numerusform>und %n weitere</numerusform>
        </translation>
    </message>
    <message>
        <source>I had problems loading these pictures:</source>
        <translation>Beim Laden dieser Bilder gab es Probleme:</translation>
    </message>
    <message>
        <source>The settings file lists more than %L1 alarms, the most this program keeps. Only the first %L1 were read; the others stay in the file as they are.</source>
        <translation>Die Einstellungsdatei führt mehr als %L1 Alarme auf, mehr als dieses Programm verwaltet. Nur die ersten %L1 wurden gelesen; die übrigen bleiben unverändert in der Datei.</translation>
    </message>
    <message>
        <source>The list holds %L1 alarms, the most this program keeps. Remove an alarm before you add another.</source>
        <translation>Die Liste enthält %L1 Alarme, so viele, wie dieses Programm verwaltet. Entfernen Sie einen Alarm, bevor Sie einen weiteren hinzufügen.</translation>
    </message>
    <message>
        <source>This alarm is silent until you choose a pop-up or a sound for it.</source>
        <translation>Dieser Alarm bleibt stumm, bis Sie für ihn ein Alarmfenster oder einen Klang wählen.</translation>
    </message>
</context>
<context>
    <name>TVersionInfoResource</name>
    <message>
        <source>Resource</source>
        <translation>Eintrag</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Wert</translation>
    </message>
</context>
</TS>
