/*
 * Finds every QML document in the resources and loads each one, except singletons and the document
 * made inside the main window. It runs three passes: edition 1 and edition 2 in English, then
 * edition 2 in Arabic. Each document is placed in a shown ApplicationWindow host, and any creation
 * error or collected warning fails the row. Singletons are created through an import of their
 * folder. A last test feeds documents with known faults to show the warning collector catches
 * them. One engine, with the harness installed by initTestCase, serves every row and is deleted in
 * cleanupTestCase.
 */
#include <QDirIterator>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>

#include "QmlHarness.h"
#include "app/KAVLanguages.h"
#include "app/LEDManager.h"
#include "support/TestSupport.h"

// Every QML document the program carries loads without an error or a warning from the
// engine, in both editions and right to left, inside a window like the one that hosts it.
class TestDocuments : public QObject
{
    Q_OBJECT
    QQmlEngine *m_engine = nullptr;
    // m_singletons holds "url|type" entries, e.g. "qrc:/Theme.qml|Theme".
    QmlHarness *m_harness = nullptr;
    QStringList m_documents;
    QStringList m_singletons;

    // Documents in the resources, found by walking them: later documents need no list here.
    static QStringList findDocuments()
    {
        // Resource paths ":/…" become "qrc:/…" URLs. The list is sorted so that row names come in
        // a stable order.
        QStringList found;
        QDirIterator it(QStringLiteral(":/"), QStringList{QStringLiteral("*.qml")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.startsWith(QLatin1String(":/qt-project.org/")))
                continue; // Qt's own modules
            found.append(QStringLiteral("qrc") + path);
        }
        found.sort();
        return found;
    }

    // Singletons are declared in a qmldir beside them; they are made through their import.
    static QStringList findSingletons(const QStringList &documents)
    {
        // "qrc:/x/".mid(3) is ":/x/", the resource path of the folder's qmldir; folders without
        // one are skipped. The pattern matches "singleton <Type> <version> <File>" and keeps the
        // type and the file.
        QStringList singletons;
        QSet<QString> folders;
        for (const QString &d : documents)
            folders.insert(d.left(d.lastIndexOf(QLatin1Char('/')) + 1));
        const QRegularExpression line(QStringLiteral("^\\s*singleton\\s+(\\S+)\\s+\\S+\\s+(\\S+)"));
        for (const QString &folder : folders) {
            QFile qmldir(folder.mid(3) + QStringLiteral("qmldir"));
            if (!qmldir.open(QIODevice::ReadOnly))
                continue;
            for (const QString &text : QString::fromUtf8(qmldir.readAll()).split(QLatin1Char('\n'))) {
                const auto m = line.match(text);
                if (m.hasMatch())
                    singletons.append(folder + m.captured(2) + QLatin1Char('|') + m.captured(1));
            }
        }
        return singletons;
    }

    // Made inside the main window's document, with the window's ids in reach: such a part
    // loads with the window (its own row).
    static bool partOfTheWindow(const QString &url)
    {
        // Only this document is treated this way, so it gets no row of its own.
        return url == QLatin1String("qrc:/WindowPopups.qml");
    }

    // Matching url plus '|' keeps "qrc:/A.qml" from matching an entry for "qrc:/AB.qml".
    bool isSingleton(const QString &url) const
    {
        for (const QString &s : m_singletons)
            if (s.startsWith(url + QLatin1Char('|')))
                return true;
        return false;
    }

    // Lets loaders and pictures finish: until nothing is loading any more, at most 5 s.
    static void settle(const QList<QObject *> &roots)
    {
        // At most 250 polls of 20 ms, i.e. 5 s. Each poll checks every root and all its
        // descendants for a Loader or Image still loading; null roots are skipped. The first and
        // last waits give loading time to start and results time to arrive.
        QTest::qWait(20);
        for (int i = 0; i < 250; ++i) {
            bool loading = false;
            for (QObject *root : roots) {
                if (!root)
                    continue;
                QList<QObject *> all = root->findChildren<QObject *>();
                all.append(root);
                for (QObject *o : all) {
                    const QVariant status = o->property("status");
                    // Loader and Image share "Loading" = 2.
                    if (status.isValid() && status.toInt() == 2
                        && (o->inherits("QQuickLoader") || o->inherits("QQuickImageBase"))) {
                        loading = true;
                        break;
                    }
                }
            }
            if (!loading)
                break;
            QTest::qWait(20);
        }
        QTest::qWait(50);
    }

    // Pending deferred deletions and events are run now, so teardown finishes before the next row
    // begins.
    static void dispose(QObject *object)
    {
        if (!object)
            return;
        // Windows are hidden first, so a window document cannot leave one behind.
        for (QQuickWindow *w : object->findChildren<QQuickWindow *>())
            w->hide();
        if (auto *w = qobject_cast<QQuickWindow *>(object))
            w->hide();
        delete object;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    // The language is set only when it differs, so consecutive rows of one pass do not switch
    // again.
    void switchLanguage(int language)
    {
        if (m_harness->manager()->languageIndex() != language)
            m_harness->manager()->setLanguageIndex(language);
    }

private slots:
    // QmlHarness::install gives the harness whose manager() sets language and edition for every
    // row.
    void initTestCase()
    {
        m_engine = new QQmlEngine;
        m_harness = QmlHarness::install(m_engine);
        m_documents = findDocuments();
        m_singletons = findSingletons(m_documents);
        QVERIFY(m_documents.contains(QStringLiteral("qrc:/MainInterface.qml")));
        QVERIFY(m_documents.contains(QStringLiteral("qrc:/winMain.qml")));
        QVERIFY(m_documents.contains(QStringLiteral("qrc:/WindowPopups.qml")));
        QVERIFY(isSingleton(QStringLiteral("qrc:/Theme.qml")));
    }

    // Row names drop the "qrc:/" prefix, e.g. "edition 1: MainInterface.qml". Language 0 is the
    // Arabic pass.
    void everyDocumentLoads_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("edition");
        QTest::addColumn<int>("language");
        const struct {
            const char *pass;
            int edition;
            int language;
        } passes[] = {{"edition 1", 1, KAVLanguages::kEnglish},
                      {"edition 2", 2, KAVLanguages::kEnglish},
                      {"Arabic", 2, 0}};
        for (const auto &p : passes)
            for (const QString &url : m_documents)
                if (!isSingleton(url) && !partOfTheWindow(url))
                    QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(p.pass, url.mid(5))))
                        << url << p.edition << p.language;
    }

    void everyDocumentLoads()
    {
        QFETCH(QString, url);
        QFETCH(int, edition);
        QFETCH(int, language);
        switchLanguage(language);
        // Arabic must have turned the application right to left, or the pass would not test that
        // layout.
        if (language == 0)
            QCOMPARE(QGuiApplication::layoutDirection(), Qt::RightToLeft);
        m_harness->manager()->setMainViewEdition(edition);
        QCOMPARE(m_harness->manager()->mainViewEdition(), edition);
        // Events from the language and edition change run before the collector is cleared, so
        // warnings they cause are not counted against the document.
        QCoreApplication::processEvents();
        qmlwarnings::clear();

        // The host: an application window as the main window is, shown.
        QQmlComponent hostComponent(m_engine);
        hostComponent.setData("import QtQuick 2.15\nimport QtQuick.Controls 2.15\n"
                              "ApplicationWindow { width: 1280; height: 800; visible: true }",
                              QUrl(QStringLiteral("qrc:/documents-host.qml")));
        QScopedPointer<QObject> host(hostComponent.create());
        QVERIFY2(host, qPrintable(hostComponent.errorString()));
        auto *hostWindow = qobject_cast<QQuickWindow *>(host.data());
        QVERIFY(hostWindow);

        // A component may load asynchronously, so this waits for loading to end before checking
        // for errors.
        QQmlComponent component(m_engine, QUrl(url));
        QTRY_VERIFY(!component.isLoading());
        QVERIFY2(!component.isError(), qPrintable(component.errorString()));
        // The context is owned by the host and goes with it.
        auto *context = new QQmlContext(m_engine->rootContext(), host.data());
        // Creation is split so that the object gets its place in the host before its bindings
        // complete. An item gets the host's content item as visual and QObject parent; a popup
        // gets it as its "parent" property and the host as owner.
        QObject *object = component.beginCreate(context);
        QVERIFY2(object, qPrintable(component.errorString()));
        if (auto *item = qobject_cast<QQuickItem *>(object)) {
            item->setParentItem(hostWindow->contentItem());
            item->setParent(hostWindow->contentItem());
        } else if (object->inherits("QQuickPopup")) {
            object->setProperty("parent", QVariant::fromValue<QObject *>(hostWindow->contentItem()));
            object->setParent(host.data());
        }
        component.completeCreate();
        QVERIFY2(component.errors().isEmpty(), qPrintable(component.errorString()));
        // A popup is opened so that what it shows when open is also loaded.
        if (object->inherits("QQuickPopup"))
            QMetaObject::invokeMethod(object, "open");

        settle({host.data(), object});
        // Warnings are taken before disposal, so those printed during teardown are not in this
        // row's list.
        const QStringList warnings = qmlwarnings::collected();
        // Objects reparented above go with the host; any other object is disposed of on its own.
        if (!object->parent())
            dispose(object);
        // take() releases the host from the scoped pointer, so dispose deletes it once.
        dispose(host.take());
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }

    // For each entry, a small document imports the singleton's folder and stores the type in a
    // property. A null value or any warning fails the test.
    void everySingletonLoads()
    {
        switchLanguage(KAVLanguages::kEnglish);
        for (const QString &entry : m_singletons) {
            const QString url = entry.section(QLatin1Char('|'), 0, 0);
            const QString type = entry.section(QLatin1Char('|'), 1, 1);
            const QString folder = url.left(url.lastIndexOf(QLatin1Char('/')) + 1);
            qmlwarnings::clear();
            QQmlComponent c(m_engine);
            c.setData(QStringLiteral("import QtQuick 2.15\nimport \"%1\"\nQtObject { property var "
                                     "singleton: %2 }")
                          .arg(folder, type)
                          .toUtf8(),
                      QUrl(QStringLiteral("qrc:/documents-singleton.qml")));
            QScopedPointer<QObject> o(c.create());
            QVERIFY2(o, qPrintable(type + ": " + c.errorString()));
            QVERIFY2(o->property("singleton").value<QObject *>(), qPrintable(type));
            QVERIFY2(qmlwarnings::collected().isEmpty(),
                     qPrintable(qmlwarnings::collected().join(QLatin1Char('\n'))));
        }
    }

    // The gate itself must see what it is there to catch.
    void aWarningIsSeen_data()
    {
        // Each row is a document with a known fault and a text that must appear among the
        // collected warnings; some rows use ledManager from the harness.
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QString>("expected");
        QTest::newRow("reference error")
            << QByteArray("import QtQuick 2.15\nItem { width: noSuchThing }") << "ReferenceError";
        QTest::newRow("type error")
            << QByteArray("import QtQuick 2.15\nItem { width: ledManager.noSuchMember() }")
            << "TypeError";
        QTest::newRow("unable to assign")
            << QByteArray("import QtQuick 2.15\nItem { property var nothing; opacity: nothing }")
            << "Unable to assign";
        QTest::newRow("binding loop")
            << QByteArray("import QtQuick 2.15\nItem { width: height + 1; height: width + 1 }")
            << "Binding loop";
        QTest::newRow("missing picture")
            << QByteArray("import QtQuick 2.15\nImage { source: \"qrc:/no/such.png\" }")
            << "Cannot open";
        QTest::newRow("handler of no signal")
            << QByteArray("import QtQuick 2.15\nItem { Connections { target: ledManager; "
                          "function onNoSuchSignal() {} } }")
            << "onNoSuchSignal";
    }

    void aWarningIsSeen()
    {
        QFETCH(QByteArray, document);
        QFETCH(QString, expected);
        qmlwarnings::clear();
        QQmlComponent c(m_engine);
        c.setData(document, QUrl(QStringLiteral("qrc:/documents-probe.qml")));
        QScopedPointer<QObject> o(c.create());
        QVERIFY2(o, qPrintable(c.errorString()));
        // Settling lets late warnings, such as a picture failing to load, arrive before they are
        // read.
        settle({o.data()});
        const QString all = qmlwarnings::collected().join(QLatin1Char('\n'));
        QVERIFY2(all.contains(expected), qPrintable(all));
    }

    void cleanupTestCase()
    {
        // The engine is deleted only after every row, since all tests share it.
        delete m_engine;
        m_engine = nullptr;
    }
};

SORVANE_NETWORK_TEST_MAIN(TestDocuments)
#include "tst_documents.moc"
