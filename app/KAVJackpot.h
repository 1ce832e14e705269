#pragma once

#include <QString>

class KAVScreen;

// The jackpot amount of a lottery display: an outside program leaves it in a text file,
// and the caption items of the screen to send show it in place of "@AMOUNT".
namespace KAVJackpot {

// The placeholder the operator types into a caption.
QString placeholder();
// The program's default path in the application folder.
QString defaultProgram(const QString &appFolder);
// Whether a caption item of the screen holds the placeholder.
bool needsAmount(const KAVScreen *screen);
// Puts the amount in place of every placeholder of the screen's caption items; the count
// of items changed.
int substitute(KAVScreen *screen, const QString &amount);

// Runs program with "-o" in folder and reads "JackPot.txt" from there. A program still
// running after waitMs is stopped and its file read. False (no amount) when it cannot
// start, crashes, exits with a code other than 0 or leaves no file.
bool readAmount(const QString &program, const QString &folder, int waitMs, QString *amount);

} // namespace KAVJackpot
