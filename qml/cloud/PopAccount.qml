import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/"
import "Cloud.js" as Cloud

// The operator's account: the phone number it is kept under and the acceptance of the
// terms of service and the privacy policy. The entries apply only where the program offers
// accounts (needLogin() is 1); elsewhere the page says so.
ShellPopup {
    id: root
    // the inner items of the body that the functions reach, set when it is made
    property Item phone: null
    property Item agree: null
    property Item problem: null
    objectName: "popAccount"
    caption: qsTr("Account")
    property bool offered: ledManager.needLogin() === 1
    extraText: offered && ledManager.account !== "" ? qsTr("RemoveAccount") : ""

    onAboutToShow: {
        offered = ledManager.needLogin() === 1
        root.phone.text = ""
        root.agree.checked = false
        root.problem.text = ""
    }
    onAccepted: {
        if (!offered) {
            close()
            return
        }
        var number = root.phone.text.trim()
        var key = Cloud.accountProblem(number, root.agree.checked)
        if (key !== "") {
            root.problem.text = key === "pleaseInputPhoneNumber" ? qsTr("pleaseInputPhoneNumber")
                         : key === "phoneNumberError" ? qsTr("phoneNumberError") : qsTr("pleaseAgreeStatement")
            return
        }
        ledManager.agreeStatement(number)
        close()
    }
    onExtra: {
        ledManager.setAccount("")
        root.problem.text = ""
    }

    body: Column {
        Component.onCompleted: { root.phone = phone; root.agree = agree }
        spacing: 8
        width: 360
        Text {
            objectName: "accountNotOffered"
            visible: !root.offered
            width: parent.width
            wrapMode: Text.Wrap
            text: qsTr("accountNotOffered")
            color: Theme.controlText
            font.pixelSize: Theme.inputFontSize
        }
        Text {
            objectName: "accountCurrent"
            visible: root.offered
            width: parent.width
            wrapMode: Text.Wrap
            text: qsTr("CurrentAccount") + ": " + (ledManager.account !== "" ? ledManager.account : qsTr("noAccount"))
            color: Theme.controlText
            font.pixelSize: Theme.inputFontSize
        }
        KAVTextInput {
            id: phone
            objectName: "accountPhone"
            visible: root.offered
            caption: qsTr("PhoneNumber")
            inputMethod: Qt.ImhDialableCharactersOnly
            maximumLength: 21
        }
        Row {
            visible: root.offered
            width: parent.width
            spacing: 4
            CheckBox { id: agree; objectName: "accountAgree" }
            Text {
                objectName: "accountAgreeText"
                width: parent.width - agree.width - parent.spacing
                anchors.verticalCenter: agree.verticalCenter
                text: qsTr("agreeTerms")
                wrapMode: Text.Wrap
                color: Theme.controlText
                font.pixelSize: Theme.inputFontSize
                MouseArea { anchors.fill: parent; onClicked: agree.toggle() }
            }
        }
        Row {
            visible: root.offered
            spacing: 24
            LinkText {
                objectName: "accountTerms"
                text: qsTr("TermsOfservice")
                color: Theme.link
                font.pixelSize: Theme.inputFontSize
                onUserClicked: ledManager.showAgreementToView()
            }
            LinkText {
                objectName: "accountPrivacy"
                text: qsTr("Privacy")
                color: Theme.link
                font.pixelSize: Theme.inputFontSize
                onUserClicked: ledManager.showPrivacyToView()
            }
        }
    }
    note: Text {
        id: problem
        objectName: "accountProblem"
        Component.onCompleted: root.problem = problem
        color: Theme.danger
        visible: text !== ""
        wrapMode: Text.Wrap
    }
}
