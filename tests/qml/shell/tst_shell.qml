import QtQuick 2.15
import QtTest 1.15
import "../support"
import "qrc:/Shell.js" as Shell

SorvaneTestCase {
    name: "Shell"

    function test_exeName_data() {
        return [
            { tag: "windows path", argv0: "C:\\Tools\\RirEdur.exe", title: "RirEdur" },
            { tag: "forward slashes", argv0: "C:/Tools/RirEdur.exe", title: "RirEdur" },
            { tag: "linux", argv0: "/usr/bin/sorvane", title: "sorvane" },
            { tag: "two dots", argv0: "/opt/a.b.c", title: "a" },
            { tag: "bare name", argv0: "sorvane", title: "Fallback" },
            { tag: "nothing", argv0: undefined, title: "Fallback" }
        ]
    }
    function test_exeName(data) {
        compare(Shell.exeName(data.argv0, "Fallback"), data.title)
    }
}
