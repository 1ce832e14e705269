import QtQuick 2.15

// The main window in a language and at a size, showing one view: SHOT_VIEW "main" (the
// editor with a caption area and its panel), "settings", "gear" (the settings menu) or
// "simple" (the simple edition); SHOT_LANG the language index, SHOT_W × SHOT_H the size.
Item {
    id: scenario
    readonly property string view: harness.environment("SHOT_VIEW") || "main"
    readonly property int language: Number(harness.environment("SHOT_LANG") || 2)
    readonly property int w: Number(harness.environment("SHOT_W") || 1024)
    readonly property int h: Number(harness.environment("SHOT_H") || 768)
    property QtObject win: screens.open("qrc:/MainInterface.qml")

    Timer {
        interval: 700
        running: true
        onTriggered: {
            ledManager.languageIndex = scenario.language
            ledManager.mainViewEdition = scenario.view === "simple" ? 1 : 2
            scenario.win.width = scenario.w
            scenario.win.height = scenario.h
            if (ledManager.rectCount === 0)
                ledManager.addRect(0, -1)
            if (scenario.view === "settings")
                scenario.win.systemMenuClicked(0)
            else if (scenario.view === "gear")
                scenario.win.settingsClicked()
            shot.start()
        }
    }
    Timer { id: shot; interval: 900; onTriggered: screens.shoot(scenario.win) }
}
