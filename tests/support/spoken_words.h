#pragma once
// What the window says in each language, as a person reads it: the words
// of the window, the lines of an update that ends "Done!" (20480 bytes
// written, the settings read), and the verdict of one whose programmer was
// pulled out during the verification, with its advice. Written out here,
// not said by the catalogue: the tests hold the catalogue to them.
#include <string>
#include <string_view>
#include <vector>

namespace zemt::testing {

struct SpokenWords {
    std::string_view code;                                      // as CodeOf names the language
    std::string title, button, logLabel, progressLabel, entry;  // the entry of "abcde.zemt"
    std::string connected;                                      // the programmer watch's line
    std::vector<std::string> done, failure;
};

inline const SpokenWords kSpokenWords[] = {
    {"en",
     "ZEMT Riro Firmware Updater ver. 0.1 ",
     "Update ZEMT Riro",
     "Log:",
     "Progress:",
     "Firmware v. abcde",
     "The USBasp programmer is connected.",
     {"Plese do NOT disconnect ZEMT Riro!", "Start updating...",
      "Reading the device's settings (4096 bytes):", "Writing firmware (20480 bytes):", "Verifying ...", "Done!"},
     {"Firmware update: Faild!", "OS error: No such device or address",
      "The connection to the programmer was lost: plug the programmer in again and run the update again. The device "
      "will not start until an update says \"Done!\"."}},
    {"de",
     "ZEMT Riro Firmware-Updater Version 0.1 ",
     "ZEMT Riro aktualisieren",
     "Protokoll:",
     "Fortschritt:",
     "Firmware v. abcde",
     "Der USBasp-Programmer ist verbunden.",
     {"Bitte ZEMT Riro NICHT trennen!", "Update beginnt ...",
      "Die Einstellungen des Geräts werden gelesen (4096 Bytes):", "Firmware wird geschrieben (20480 Bytes):",
      "Prüfen ...", "Fertig!"},
     {"Firmware-Update: Fehlgeschlagen!", "OS error: No such device or address",
      "Die Verbindung zum Programmer ist verloren: Stecken Sie den Programmer wieder ein und starten Sie das Update "
      "erneut. Das Gerät startet erst, wenn ein Update „Fertig!“ sagt."}},
    {"ru",
     "ZEMT Riro: обновление прошивки, версия 0.1 ",
     "Обновить ZEMT Riro",
     "Журнал:",
     "Ход работы:",
     "Прошивка в. abcde",
     "Программатор USBasp подключён.",
     {"НЕ отключайте ZEMT Riro!", "Обновление начинается...",
      "Чтение настроек устройства (байт: 4096):", "Запись прошивки (байт: 20480):", "Проверка...", "Готово!"},
     {"Обновление прошивки: сбой!", "OS error: No such device or address",
      "Связь с программатором потеряна: подключите программатор снова и запустите обновление ещё раз. Устройство "
      "не запустится, пока обновление не закончится словом «Готово!»."}},
};

inline const SpokenWords& SpokenWordsOf(std::string_view code) {
    for (const SpokenWords& words : kSpokenWords)
        if (words.code == code) return words;
    return kSpokenWords[0];
}

}  // namespace zemt::testing
