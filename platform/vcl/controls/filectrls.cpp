/*
 * Three file-system browsing controls built on Qt widgets: a list of a directory's files filtered
 * by a mask, a list of a directory's ancestors and subdirectories, and a combo of mount points.
 * They can be chained: the drive combo sets the directory list's directory, and the directory list
 * sets the file list's. Each link is a raw pointer registered with FreeNotification, and
 * Notification clears it when the target is removed. Both lists leave out names that start with a
 * dot, and user actions run through Guarded.
 */
#include "platform/vcl/controls/filectrls.h"

#include <QComboBox>
#include <QListWidget>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/rtl/filenames.h"
#include "platform/rtl/fileops.h"
#include "platform/rtl/strutils.h"
#include "platform/vcl/forms/dispatch.h"
#include "platform/vcl/qt/qapp.h"
#include "platform/vcl/qt/qtext.h"

namespace {

// Only valid for controls whose constructor made a QListWidget, which here is the two list boxes.
QListWidget* List(const TControl* Control) { return static_cast<QListWidget*>(Control->Widget()); }

// "/a/b/" and "/a/b" both become "/a/b"; the root stays "/".
String PlainDirectory(const String& Path)
{
    String dir = ExcludeTrailingPathDelimiter(NormalizePath(Path));
    // An empty result becomes the root.
    return dir.empty() ? String("/") : dir;
}

// No doubled slash under the root: ChildPath("/", "usr") is "/usr" and ChildPath("/usr", "lib") is
// "/usr/lib".
String ChildPath(const String& Dir, const String& Name) { return Dir == "/" ? "/" + Name : Dir + "/" + Name; }

bool Hidden(const String& Name) { return !Name.empty() && Name[0] == '.'; }

std::vector<String> MountPoints()
{
    // The root is always the first entry, so the combo is never empty, even when /proc/mounts
    // cannot be read and the loop below does not run.
    std::vector<String> points = {"/"};
    std::ifstream mounts("/proc/mounts");
    std::string line;
    while (std::getline(mounts, line)) {
        std::istringstream fields(line);
        std::string device;
        std::string point;
        // Each /proc/mounts line begins "device mountpoint ...", and only the second field is
        // used.
        fields >> device >> point;
        String text;
        for (const char* base : {"/media/", "/mnt/", "/run/media/"}) {
            // rfind(base, 0) == 0 is a prefix test. The three prefixes cannot match the same
            // point, so each mount is added at most once.
            if (point.rfind(base, 0) == 0 && FromSystemName(point, text))
                points.push_back(text);
        }
    }
    return points;
}

}  // namespace

// ---------------------------------------------------------------- TFileListBox

TFileListBox::TFileListBox(TComponent* AOwner) : TWinControl(AOwner, MakeWidget<QListWidget>())
{
    SetTabStop(true);
    SetColor(clWindow);
    SetBounds(0, 0, 145, 97);
}

bool TFileListBox::InheritsFrom(const String& name) const
{
    return SameText(name, "TFileListBox") || TWinControl::InheritsFrom(name);
}

void TFileListBox::SetDirectory(const String& Value)
{
    // Every call clears and refills the list, even when the directory is unchanged.
    FDirectory = PlainDirectory(Value);
    Fill();
}

void TFileListBox::SetMask(const String& Value)
{
    // An empty mask falls back to "*.*", which is every file.
    FMask = Value.empty() ? String("*.*") : Value;
    Fill();
}

void TFileListBox::Fill()
{
    QListWidget* list = List(this);
    list->clear();
    // "*.*" is every file, with or without an extension, as on Windows.
    const String pattern = FMask == "*.*" ? String("*") : FMask;
    for (const String& name : ListFiles(FDirectory, pattern, lkFiles)) {
        if (!Hidden(name))
            list->addItem(ToQString(name));
    }
}

int TFileListBox::Count() const { return List(this)->count(); }

String TFileListBox::Items(int Index) const
{
    const QListWidgetItem* item = List(this)->item(Index);
    // An index out of range gives an empty string, where TDirectoryListBox::GetItemPath throws.
    return item ? FromQString(item->text()) : String();
}

// ---------------------------------------------------------------- TDirectoryListBox

TDirectoryListBox::TDirectoryListBox(TComponent* AOwner) : TWinControl(AOwner, MakeWidget<QListWidget>())
{
    // Row numbers index FPaths, because Fill adds list items and FPaths entries in the same order.
    QObject::connect(List(this), &QListWidget::itemActivated, [this](QListWidgetItem* item) {
        Guarded(this, [this, item] { OpenItem(List(this)->row(item)); });
    });
    SetTabStop(true);
    SetColor(clWindow);
    SetBounds(0, 0, 145, 97);
    std::error_code error;
    const std::filesystem::path current = std::filesystem::current_path(error);
    String currentText;
    // Starts in the process's current directory, or in the root when that cannot be read or
    // converted.
    FDirectory = !error && FromSystemName(current.string(), currentText) ? PlainDirectory(currentText)
                                                                         : String("/");
    Fill();
}

bool TDirectoryListBox::InheritsFrom(const String& name) const
{
    return SameText(name, "TDirectoryListBox") || TWinControl::InheritsFrom(name);
}

void TDirectoryListBox::Notification(TComponent* AComponent, TOperation Operation)
{
    // Without this, SetDirectory would call into a destroyed file list.
    if (Operation == opRemove && AComponent == FFileList)
        FFileList = nullptr;
    TWinControl::Notification(AComponent, Operation);
}

void TDirectoryListBox::SetFileList(TFileListBox* Value)
{
    FFileList = Value;
    if (!Value)
        return;
    Value->FreeNotification(this);
    // The newly linked file list takes this directory at once.
    Value->SetDirectory(FDirectory);
}

void TDirectoryListBox::SetDirectory(const String& Value)
{
    const String dir = PlainDirectory(Value);
    // Throws before anything changes, so the lists and the linked file list keep their old
    // directory.
    if (!DirectoryExists(dir))
        throw EInvalidOperation("Directory does not exist: " + dir);
    // Normalized again, so FDirectory has the "/a/b" form that Fill splits on.
    FDirectory = PlainDirectory(ResolvePath(dir));
    Fill();
    if (FFileList)
        FFileList->SetDirectory(FDirectory);
    // Fires after the file list has followed, also when the directory did not change.
    if (OnChange)
        OnChange(this);
}

void TDirectoryListBox::Fill()
{
    FPaths.clear();
    QListWidget* list = List(this);
    list->clear();
    // The ancestors from the root down to the directory, each one step further in...
    int depth = 0;
    String path = "/";
    FPaths.push_back(path);
    list->addItem(QStringLiteral("/"));
    size_t start = 1;
    // Example for "/usr/lib": start 1 finds end 4, so "usr" and path "/usr" are added at indent 2.
    // Start 5 clamps npos to end 8, so "lib" and "/usr/lib" are added at indent 4. Start 9 ends
    // the loop. For "/" the loop never runs.
    while (start < FDirectory.size()) {
        const size_t end = std::min(FDirectory.find('/', start), FDirectory.size());
        const String name = FDirectory.substr(start, end - start);
        path = ChildPath(path, name);
        FPaths.push_back(path);
        list->addItem(QString(++depth * 2, QLatin1Char(' ')) + ToQString(name));
        start = end + 1;
    }
    // The current row is the directory itself, the deepest ancestor row.
    list->setCurrentRow(list->count() - 1);
    // ...then its subdirectories one step further again.
    for (const String& name : ListFiles(FDirectory, "*", lkDirectories)) {
        if (Hidden(name))
            continue;
        FPaths.push_back(ChildPath(FDirectory, name));
        list->addItem(QString((depth + 1) * 2, QLatin1Char(' ')) + ToQString(name));
    }
}

int TDirectoryListBox::Count() const { return static_cast<int>(FPaths.size()); }

String TDirectoryListBox::GetItemPath(int Index) const
{
    if (Index < 0 || Index >= Count())
        throw ERangeError("List index out of bounds (" + IntToStr(Index) + ")");
    return FPaths[static_cast<size_t>(Index)];
}

// Goes through SetDirectory, so it refills the list, updates the file list, fires OnChange, and
// throws if the directory has gone.
void TDirectoryListBox::OpenItem(int Index) { SetDirectory(GetItemPath(Index)); }

// ---------------------------------------------------------------- TDriveComboBox

TDriveComboBox::TDriveComboBox(TComponent* AOwner) : TWinControl(AOwner, MakeWidget<QComboBox>())
{
    auto* combo = static_cast<QComboBox*>(Widget());
    for (const String& point : MountPoints())
        combo->addItem(ToQString(point));
    // activated is emitted only for the user's choice, not for setCurrentIndex, so SetDrive
    // notifies by itself.
    QObject::connect(combo, QOverload<int>::of(&QComboBox::activated), [this] {
        Guarded(this, [this] {
            // May throw EInvalidOperation when the mount point is no longer a directory.
            if (FDirList)
                FDirList->SetDirectory(Drive());
            if (OnChange)
                OnChange(this);
        });
    });
    SetTabStop(true);
    SetColor(clWindow);
    SetBounds(0, 0, 145, 21);
}

bool TDriveComboBox::InheritsFrom(const String& name) const
{
    return SameText(name, "TDriveComboBox") || TWinControl::InheritsFrom(name);
}

void TDriveComboBox::Notification(TComponent* AComponent, TOperation Operation)
{
    if (Operation == opRemove && AComponent == FDirList)
        FDirList = nullptr;
    TWinControl::Notification(AComponent, Operation);
}

String TDriveComboBox::Drive() const { return FromQString(static_cast<QComboBox*>(Widget())->currentText()); }

void TDriveComboBox::SetDrive(const String& Value)
{
    auto* combo = static_cast<QComboBox*>(Widget());
    const int index = static_cast<int>(combo->findText(ToQString(Value)));
    // A drive not in the list is ignored, and choosing the current one fires no OnChange.
    if (index < 0 || index == combo->currentIndex())
        return;
    combo->setCurrentIndex(index);
    if (FDirList)
        FDirList->SetDirectory(Value);
    if (OnChange)
        OnChange(this);
}

void TDriveComboBox::SetDirList(TDirectoryListBox* Value)
{
    FDirList = Value;
    // Unlike SetFileList, this does not move the directory list to the current drive.
    if (Value)
        Value->FreeNotification(this);
}
