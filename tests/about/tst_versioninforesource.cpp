// The version information reader on real files: the program's own, a library
// with a block of its own, files without one, damaged ones; and what it shows
// in bound labels and a list view.
#include "about/VersionInfoResource.h"

#include "support/TestFiles.h"

#include <QHeaderView>
#include <QLibraryInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

// Both paths are macros set by the build. They must expand to quoted literals, because
// QStringLiteral takes nothing else.
const QString fixtureLibrary = QStringLiteral(FIXTURE_LIBRARY);
const QString programFile = QStringLiteral(PROGRAM_FILE);

// Flattens the top-level items to "name=value" strings, so that one comparison covers the rows,
// their texts and their order.
QStringList rows(const QTreeWidget &listView)
{
    QStringList result;
    for (int index = 0; index < listView.topLevelItemCount(); ++index) {
        const QTreeWidgetItem *item = listView.topLevelItem(index);
        result.append(item->text(0) + QLatin1Char('=') + item->text(1));
    }
    return result;
}

} // namespace

// Most tests make their own TVersionInfoResource and point it at a file with setFilename(), which
// reads at once. What has been read is then checked through the getters, the bound labels or the
// rows of the list view.
class TestVersionInfoResource : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void programsOwnFile_data();
    void programsOwnFile();
    void fixtureWithTwoTranslationsAndFlags();
    void fileWithoutBlockGivesEmptyValues_data();
    void fileWithoutBlockGivesEmptyValues();
    void nothingIsReadBeforeLoaded();
    void writingTheSameNameReadsAgain();
    void versionNumberParts();
    void fileFlagsAsStored_data();
    void fileFlagsAsStored();
    void boundLabels();
    void labelGoingAwayUnbindsItself();
    void listViewRows();
    void listViewWithoutData();

private:
    // One folder serves all the tests and is removed with the test object. File names in it must
    // not clash, and nothing may create "missing", which two tests rely on being absent.
    QTemporaryDir m_dir;
};

// Qt Test calls this before each test function and each data row. A failure here skips the test
// body, so no test goes on with a folder that was not made.
void TestVersionInfoResource::init()
{
    QVERIFY(m_dir.isValid());
}

void TestVersionInfoResource::programsOwnFile_data()
{
    QTest::addColumn<QString>("filename");
    // An empty name reads the running program: this test program carries the
    // program's block as restiq-alarm does.
    QTest::newRow("running program") << QString();
    QTest::newRow("restiq-alarm by name") << programFile;
}

void TestVersionInfoResource::programsOwnFile()
{
    QFETCH(QString, filename);
    TVersionInfoResource resource;
    // With no file name set, this reads the running program. The named row therefore reads a
    // second time, and its values have to replace the first ones.
    resource.Loaded();
    if (!filename.isEmpty())
        resource.setFilename(filename);

    QCOMPARE(resource.FileVersionNumber().AsString(), QStringLiteral("1.4.2.6"));
    QCOMPARE(resource.FileVersionNumber().Part(0), quint16(1));
    QCOMPARE(resource.FileVersionNumber().Part(1), quint16(4));
    QCOMPARE(resource.ProductVersionNumber().AsString(), QStringLiteral("1.4.2.6"));
    QCOMPARE(resource.Translations(), QStringList{QStringLiteral("040904E4")});
    QCOMPARE(resource.CompanyName(), QStringLiteral("The Restiq project"));
    QCOMPARE(resource.FileDescription(), QStringLiteral("Restiq Alarm"));
    QCOMPARE(resource.GetPreDef(pdFileVersion), QStringLiteral("1.4.2.6"));
    QCOMPARE(resource.InternalName(), QStringLiteral("RestiqAlarm"));
    QCOMPARE(resource.LegalCopyright(), QStringLiteral("Copyright (C) 2026 The Restiq project"));
    // The product version exists twice, as a string and in the fixed part, and the two differ:
    // GetPreDef() gives the string 1.4, ProductVersionNumber() the numeric 1.4.2.6.
    QCOMPARE(resource.GetPreDef(pdProductVersion), QStringLiteral("1.4"));
    // QCOMPARE treats a null and an empty QString as equal, so these two lines accept a key that
    // is missing as well as one stored empty.
    QCOMPARE(resource.ProductName(), QString());
    QCOMPARE(resource.Comments(), QString());
    QCOMPARE(resource.FixedInfo().FixedBlock->fileFlagsMask, 0x3Fu);
    QCOMPARE(resource.FixedInfo().FixedBlock->fileOS, 4u);
    QCOMPARE(resource.FixedInfo().FixedBlock->fileType, 1u);
    QCOMPARE(resource.GetBuildFlags(), QString());
    QVERIFY(resource.BufferSize() > 0);
    QCOMPARE(resource.BufferSize(), quint32(resource.Buffer().size()));
}

void TestVersionInfoResource::fixtureWithTwoTranslationsAndFlags()
{
    TVersionInfoResource resource;
    // Loaded() is not called here: setting a file name reads by itself.
    resource.setFilename(fixtureLibrary);

    // The outer parentheses are needed because the preprocessor would otherwise split the macro's
    // arguments at the comma inside the braces.
    QCOMPARE(resource.Translations(), (QStringList{QStringLiteral("040904E4"), QStringLiteral("040704E4")}));
    QCOMPARE(resource.TranslationIndex(), 0);
    // Strings come from the first translation's block.
    QCOMPARE(resource.CompanyName(), QStringLiteral("First maker"));
    QCOMPARE(resource.FileDescription(), QStringLiteral("Fixture library"));
    QCOMPARE(resource.QueryString(QStringLiteral("ProductName")), QStringLiteral("Fixture product"));
    QCOMPARE(resource.QueryString(QStringLiteral("NoSuchKey")), QString());
    // One below the first index and one past the last: both give an empty string instead of
    // reaching outside the table of names.
    QCOMPARE(resource.GetPreDef(-1), QString());
    QCOMPARE(resource.GetPreDef(preDefCount), QString());
    // Parts above 32767 stay unsigned.
    QCOMPARE(resource.FileVersionNumber().AsString(), QStringLiteral("2.0.3.40000"));
    // In a signed 16-bit number 40000 would turn into -25536.
    QCOMPARE(resource.FileVersionNumber().Part(3), quint16(40000));
    QCOMPARE(resource.ProductVersionNumber().AsString(), QStringLiteral("9.8.7.6"));
    // TFileFlags is a set with one bit per member, and the enumerators are bit positions, hence
    // the shifts.
    QCOMPARE(resource.FixedInfo().FileFlags(), TFileFlags(1u << ffDebug | 1u << ffPreRelease));
    QCOMPARE(resource.GetBuildFlags(), QStringLiteral("Debug, Pre-Release"));
}

void TestVersionInfoResource::fileWithoutBlockGivesEmptyValues_data()
{
    QTest::addColumn<QString>("filename");
    const QByteArray library = TestFiles::readBytes(fixtureLibrary);
    QVERIFY(!library.isEmpty());
    // The block starts with these four letters, and the first match in the library is taken as its
    // start. The offsets used for the corrupt copy below rest on that.
    const qsizetype block = library.indexOf("RQVB");
    QVERIFY(block > 0);

    QTest::newRow("missing") << m_dir.filePath(QStringLiteral("missing"));
    QTest::newRow("folder") << m_dir.path();
    QTest::newRow("text") << TestFiles::writeBytes(m_dir.filePath(QStringLiteral("text")), "Restiq Alarm 1.4.2.6\n");
    QTest::newRow("empty") << TestFiles::writeBytes(m_dir.filePath(QStringLiteral("empty")), QByteArray());
    QTest::newRow("truncated library")
        << TestFiles::writeBytes(m_dir.filePath(QStringLiteral("truncated.so")), library.left(library.size() / 2));
    // The ELF structure stays whole, so the section is still found and it is the block that must
    // be refused. Setting the two low bytes of the little-endian length to 0xFF makes it at least
    // 65535, whatever the upper bytes hold.
    QByteArray corrupt = library;
    corrupt[block + 16 + 52 + 8] = '\xFF'; // the first string table's length
    corrupt[block + 16 + 52 + 9] = '\xFF';
    QTest::newRow("corrupt block") << TestFiles::writeBytes(m_dir.filePath(QStringLiteral("corrupt.so")), corrupt);
    // An ordinary library, with no block.
    QTest::newRow("Qt's own library")
        << QLibraryInfo::path(QLibraryInfo::LibrariesPath) + QStringLiteral("/libQt6Core.so.6");
    // Named things that would block a reader for good: never waited on.
    const QString fifo = m_dir.filePath(QStringLiteral("fifo"));
    // Opening a FIFO to read normally waits until someone opens it for writing, and nobody does
    // here. encodeName() turns the path into the bytes that the system call expects.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QTest::newRow("FIFO without writer") << fifo;
    // This device delivers zeros without end, so reading until the end of the file would never
    // return.
    QTest::newRow("device") << QStringLiteral("/dev/zero");
}

void TestVersionInfoResource::fileWithoutBlockGivesEmptyValues()
{
    QFETCH(QString, filename);
    TVersionInfoResource resource;
    QLabel label;
    // A new QLabel is empty anyway. With a text set first, the check at the end shows that the
    // caption was really cleared.
    label.setText(QStringLiteral("before"));
    resource.setVersionLabel(&label);
    resource.setFilename(filename);

    // Valid is what tells "no version" from a version of zeros, since Part() gives 0 in both
    // cases.
    QVERIFY(!resource.FileVersionNumber().Valid);
    QCOMPARE(resource.FileVersionNumber().AsString(), QString());
    QCOMPARE(resource.FileVersionNumber().Part(0), quint16(0));
    QCOMPARE(resource.ProductVersionNumber().AsString(), QString());
    QCOMPARE(resource.Translations(), QStringList());
    QCOMPARE(resource.CompanyName(), QString());
    QCOMPARE(resource.GetBuildFlags(), QString());
    QCOMPARE(resource.BufferSize(), 0u);
    QCOMPARE(label.text(), QString());
}

void TestVersionInfoResource::nothingIsReadBeforeLoaded()
{
    TVersionInfoResource resource;
    // 0x07FF has bits 0 to 10 set, the set of names a new object starts with.
    QCOMPARE(resource.ShowResource(), TPreDefs(0x07FF));
    QVERIFY(!resource.FileVersionNumber().Valid);
    QCOMPARE(resource.CompanyName(), QString());
    // No file name is set, so the read that this change causes goes to the running program, which
    // carries the block with 1.4.2.6.
    resource.setForceEXE(true); // a change reads
    QCOMPARE(resource.FileVersionNumber().AsString(), QStringLiteral("1.4.2.6"));
}

// Puts different contents under an unchanged name. A setter that returned early for an equal name
// would keep showing the old version.
void TestVersionInfoResource::writingTheSameNameReadsAgain()
{
    const QString path = m_dir.filePath(QStringLiteral("changing"));
    QVERIFY(QFile::copy(fixtureLibrary, path));
    TVersionInfoResource resource;
    resource.setFilename(path);
    QCOMPARE(resource.FileVersionNumber().AsString(), QStringLiteral("2.0.3.40000"));

    // QFile::copy() does not overwrite an existing file, so the old one has to go first.
    QVERIFY(QFile::remove(path));
    QVERIFY(QFile::copy(programFile, path));
    resource.setFilename(path);
    QCOMPARE(resource.FileVersionNumber().AsString(), QStringLiteral("1.4.2.6"));
}

void TestVersionInfoResource::versionNumberParts()
{
    // The arguments are the high and the low half, each with two 16-bit parts: 0x00010004 gives 1
    // and 4, 0x00020006 gives 2 and 6. Until Valid is set, the number counts as not read and
    // answers with 0 and an empty string.
    TVersionNumberInformation number(0x00010004, 0x00020006);
    QCOMPARE(number.Part(0), quint16(0)); // not read from a file
    QCOMPARE(number.AsString(), QString());
    number.Valid = true;
    QCOMPARE(number.Part(0), quint16(1));
    QCOMPARE(number.Part(3), quint16(6));
    // The parts run from 0 to 3. An index on either side gives 0, even in a valid number.
    QCOMPARE(number.Part(4), quint16(0));
    QCOMPARE(number.Part(-1), quint16(0));
    QCOMPARE(number.AsString(), QStringLiteral("1.4.2.6"));
}

void TestVersionInfoResource::fileFlagsAsStored_data()
{
    QTest::addColumn<quint32>("mask");
    QTest::addColumn<quint32>("flags");
    QTest::addColumn<int>("expected");
    QTest::newRow("none") << 0x3Fu << 0x00u << 0;
    // The flags column holds the bits as stored in the file, the expected column the bits of
    // TFileFlags. They are numbered separately, so the expected value is built from the
    // enumerators and not copied from the stored one.
    QTest::newRow("debug and pre-release") << 0x3Fu << 0x03u << (1 << ffDebug | 1 << ffPreRelease);
    // 0x3C is 0x04, 0x08, 0x10 and 0x20 together, so four members must come back.
    QTest::newRow("each system flag to its member") << 0x3Fu << 0x3Cu
                                                    << (1 << ffInfoInferred | 1 << ffPatched | 1 << ffPrivate | 1 << ffSpecial);
    // The mask says which flags are known; the flags count as stored.
    QTest::newRow("not masked") << 0x00u << 0x21u << (1 << ffDebug | 1 << ffSpecial);
    // 0xFFFFFFC0 leaves the six low bits clear. The higher ones have no member and must not spill
    // into the set, even when the mask claims them.
    QTest::newRow("unknown bits ignored") << 0xFFFFFFFFu << 0xFFFFFFC0u << 0;
}

void TestVersionInfoResource::fileFlagsAsStored()
{
    QFETCH(quint32, mask);
    QFETCH(quint32, flags);
    QFETCH(int, expected);
    TFixedFileVersionInfo info;
    // Before a fixed part has been assigned the set is empty, so FileFlags() may be called on an
    // object that has read nothing.
    QCOMPARE(info.FileFlags(), TFileFlags(0));
    VersionBlock::FixedFileInfo fixed;
    fixed.fileFlagsMask = mask;
    fixed.fileFlags = flags;
    info.FixedBlock = fixed;
    QCOMPARE(info.FileFlags(), TFileFlags(expected));
}

void TestVersionInfoResource::boundLabels()
{
    TVersionInfoResource resource;
    resource.setFilename(fixtureLibrary);
    // Declared after the resource, so the labels are destroyed first, while still bound. This
    // leans on the unbinding that labelGoingAwayUnbindsItself() checks.
    QLabel version, copyright, product, description;

    // The file has been read already, so binding a label fills in its caption at once, without
    // another read.
    resource.setVersionLabel(&version);
    resource.setCopyrightLabel(&copyright);
    resource.setProductLabel(&product);
    resource.setDescriptionLabel(&description);
    QCOMPARE(version.text(), QStringLiteral("2.0.3.40000"));
    QCOMPARE(copyright.text(), QStringLiteral("Copyright (C) first"));
    QCOMPARE(product.text(), QStringLiteral("Fixture product"));
    QCOMPARE(description.text(), QStringLiteral("Fixture library"));
    // A label shows its name, so the list no longer does.
    QCOMPARE(resource.ShowResource(),
             TPreDefs(allPreDefs & ~(preDefBit(pdFileVersion) | preDefBit(pdLegalCopyright)
                                     | preDefBit(pdProductName) | preDefBit(pdFileDescription))));

    // Unbinding keeps the text and does not give the name back to the list.
    const TPreDefs shown = resource.ShowResource();
    resource.setVersionLabel(nullptr);
    QCOMPARE(resource.VersionLabel(), nullptr);
    QCOMPARE(resource.ShowResource(), shown);
    // Of the labels, version is no longer bound and keeps the old text, while description follows
    // the new file.
    resource.setFilename(programFile);
    QCOMPARE(version.text(), QStringLiteral("2.0.3.40000"));
    QCOMPARE(description.text(), QStringLiteral("Restiq Alarm"));
    // A name whose value is empty gives an empty caption.
    QCOMPARE(product.text(), QString());
}

void TestVersionInfoResource::labelGoingAwayUnbindsItself()
{
    TVersionInfoResource resource;
    // Made on the heap so that both widgets can be deleted while the resource still lives.
    auto *label = new QLabel;
    auto *listView = new QTreeWidget;
    resource.setCopyrightLabel(label);
    resource.setVersionListView(listView);
    delete label;
    delete listView;
    QCOMPARE(resource.CopyrightLabel(), nullptr);
    QCOMPARE(resource.VersionListView(), nullptr);
    resource.setFilename(fixtureLibrary); // would show in what is gone
}

void TestVersionInfoResource::listViewRows()
{
    TVersionInfoResource resource;
    resource.setFilename(fixtureLibrary);
    QTreeWidget listView;
    // The extra columns and the left-over row are there to be removed: binding has to set up the
    // whole view, not add to what it finds.
    listView.setColumnCount(5);
    new QTreeWidgetItem(&listView, {QStringLiteral("left over")});

    resource.setVersionListView(&listView);
    QCOMPARE(listView.columnCount(), 2);
    QCOMPARE(listView.headerItem()->text(0), QStringLiteral("Resource"));
    QCOMPARE(listView.headerItem()->text(1), QStringLiteral("Value"));
    // The rows only display what the file holds, so neither editing nor clicking a header may
    // change them.
    QCOMPARE(listView.editTriggers(), QAbstractItemView::NoEditTriggers);
    QVERIFY(!listView.header()->sectionsClickable());
    // In the list's order, the numbers from the fixed part; empty values and
    // the comments left out.
    const QStringList all{
        QStringLiteral("ProductName=Fixture product"),
        QStringLiteral("ProductVersion=9.8.7.6"),
        QStringLiteral("CompanyName=First maker"),
        QStringLiteral("LegalCopyright=Copyright (C) first"),
        QStringLiteral("FileDescription=Fixture library"),
        QStringLiteral("FileVersion=2.0.3.40000"),
        QStringLiteral("InternalName=fixture"),
        QStringLiteral("BuildFlags=Debug, Pre-Release"),
    };
    // Bound labels take names off the list, but none is bound here, so the full set applies.
    QCOMPARE(rows(listView), all);

    // A change of the names shown rebuilds the list at once.
    resource.setShowResource(preDefBit(pdCompanyName) | preDefBit(pdBuildFlags));
    // The two names come out in the list's own order: the third and the last of the rows above.
    QCOMPARE(rows(listView), (QStringList{all.at(2), all.at(7)}));

    // The program's own file has no flags set: no BuildFlags row.
    resource.setShowResource(allPreDefs);
    resource.setFilename(programFile);
    QVERIFY(!rows(listView).join(QLatin1Char('\n')).contains(QLatin1String("BuildFlags")));
    // The program's file has no product name, so the row that came first for the fixture is left
    // out and ProductVersion moves up.
    QCOMPARE(rows(listView).first(), QStringLiteral("ProductVersion=1.4.2.6"));
}

void TestVersionInfoResource::listViewWithoutData()
{
    TVersionInfoResource resource;
    resource.setFilename(m_dir.filePath(QStringLiteral("missing")));
    QTreeWidget listView;
    resource.setVersionListView(&listView);
    // The columns are set up even when nothing was read, so the view looks the same with or
    // without data.
    QCOMPARE(listView.columnCount(), 2);
    QCOMPARE(listView.topLevelItemCount(), 0);
}

// Labels and tree widgets need a QApplication, which QTEST_MAIN creates and the guiless variant
// would not.
QTEST_MAIN(TestVersionInfoResource)
#include "tst_versioninforesource.moc"
