.pragma library
// The legal texts of the About page and the first-run popup. They are fixed texts, shown
// as they stand in every language.

var agreementTitle = "Sorvane Service Agreement"
var agreement =
    "This agreement covers your use of Sorvane, a program that edits the programs of LED display screens and sends them to their controllers.\n\n" +
    "1. Use. You may install and use Sorvane to prepare content for screens you own or are entitled to operate. You are responsible for the texts, pictures and videos you place on a screen and for having the right to show them.\n\n" +
    "2. Your data stays with you. Sorvane keeps your settings, your projects and the pictures and videos you import in folders on this computer. Controller passwords are stored in files that only your user account can read.\n\n" +
    "3. What is sent. Sorvane sends data only to the controllers, servers and addresses that you set up yourself: the screens it finds on your own network, the controller addresses you enter and the cloud server you configure. It sends no usage data to the makers of the program.\n\n" +
    "4. Links. The About page offers links to the download and help pages; they open in your web browser only when you click them.\n\n" +
    "5. No warranty. Sorvane is provided as it is. Check the content on the screen before you show it in public.\n\n" +
    "Choosing \"Agree\" confirms that you have read this agreement and the privacy policy. Choosing \"Do not use\" closes the program without changing anything."

var privacyTitle = "Sorvane Privacy Policy"
var privacy =
    "What Sorvane stores on this computer:\n" +
    "- its settings (language, communication mode, window choices) in your user settings;\n" +
    "- your projects, saved by you under the names you choose, and the project in progress, saved when you leave;\n" +
    "- the pictures, videos and fonts you import, copied into the program's data folder;\n" +
    "- controller passwords and the record of password changes, in files readable only by your user account;\n" +
    "- the log of automatic sending, one line with the last message, when automatic sending is on.\n\n" +
    "What Sorvane sends, and where:\n" +
    "- programs, settings and commands go to the controllers you choose, on the network you set up;\n" +
    "- when you use a cloud account, your account name, password digest and programs go to the cloud server you configure;\n" +
    "- nothing is sent to any other address, and no data about your use of the program is collected.\n\n" +
    "You can remove everything Sorvane stored by deleting its data folder and its settings."

var personalInfoTitle = "Personal Information and Permissions"
var personalInfo =
    "Sorvane asks for no personal information to edit and send programs.\n\n" +
    "If you register a cloud account, the telephone number or user code you enter is stored in your settings and sent only to the cloud server you configured, to identify your account. A digest of it is kept to recognise the account on the next start.\n\n" +
    "On a desktop computer Sorvane needs no system permissions beyond reading the files you choose and using the network to reach your controllers."

var sdkTitle = "Third-Party Components"
var sdk =
    "Sorvane is built with the Qt toolkit (user interface, networking and settings), FFmpeg (reading videos and animations) and QuaZip with zlib (reading workbooks).\n\n" +
    "None of these components collects or sends data on its own. They run inside the program and only act on the files and network connections that Sorvane opens for you."
