#pragma once

#include "platform/runtime/FileDescriptor.hpp"

#include <optional>
#include <string>

namespace platform::runtime {

// An item (a file, a link, a folder…) taken off its name in one step that replaces nothing:
// renamed into a new folder beside the name (`Beside::aside`), private to the user, made for it
// alone and claimed while this object holds it (`claimMade`), where the item keeps its name.
// While it lies there the name is free, and a file that anyone puts at it meanwhile stays,
// whatever becomes of the item: it is looked at where no one else's rename reaches it, then
// removed, or put back where nothing stands at its name, or left where it lies. A process killed
// while it lies aside leaves it there, in ".<name>.kelvara-aside-XXXXXX" beside its name, and the
// next `clearAbandoned` of the name puts it back once the name is free.
class AsideItem {
public:
    // The item of that name in the folder (AT_FDCWD: a path), a link as itself; nothing, with
    // errno set, when it cannot be taken (nothing there, no permission…). The folder of its name
    // is held open while the item lies aside.
    static std::optional<AsideItem> take(int folder, const std::string& name);
    // The item at `from` in `fromFolder` (on the same file system) taken aside as the item of
    // `name` in `folder`: it lies beside that name, and goes back there.
    static std::optional<AsideItem> takeAs(int fromFolder, const std::string& from, int folder,
                                           const std::string& name);
    AsideItem(AsideItem&& other) noexcept;
    AsideItem& operator=(AsideItem&&) = delete;
    AsideItem(const AsideItem&) = delete;
    AsideItem& operator=(const AsideItem&) = delete;
    // An item still aside goes back to its name where nothing stands there, else stays aside.
    ~AsideItem();

    // The folder the item lies in, and its name there: for looking at it, never for moving it.
    int folder() const { return aside_.get(); }
    const std::string& name() const { return name_; }
    // Puts it at its name again, only where nothing stands there: false (EEXIST) otherwise, the
    // item still aside.
    bool putBack();
    // Puts it at a name in a folder of the same file system, only where nothing stands there:
    // false, with errno set (EEXIST: something does), the item still aside.
    bool placeAt(int folder, const std::string& name);
    // Removes it, a folder with all it holds: first moved in one step into a scrap folder beside
    // its name, so that a removal cut short leaves nothing that would come back to the name, and
    // the next `clearAbandoned` finishes it. The scrap folder goes through the descriptor that
    // holds it (`ScrapFolder::remove`), and so does the aside folder once the item has left it:
    // another item put at either name meanwhile stays. False, with errno set, when some of it
    // stays: what is left then lies aside again (`place`), to be put back or left there; only
    // where it cannot even be taken aside does it stay in the scrap folder, which `place` then
    // names.
    bool remove();
    // Where it lies, beside its name as that was given (for messages).
    const std::string& place() const { return place_; }

private:
    AsideItem(FileDescriptor folder, std::string name, std::string given);
    // The name's folder held open, its item not yet taken; nothing, with errno set, when the
    // folder cannot be opened or the name is none an item can have (EINVAL).
    static std::optional<AsideItem> of(int folder, const std::string& name);
    // Takes the item at `from` in `fromFolder` into a new folder beside the name: false, with
    // errno set, when it stays where it is.
    bool keep(int fromFolder, const std::string& from);
    // Lets go of the folder made for the item once the item has left it.
    void release();

    FileDescriptor folder_; // the folder of its name
    std::string name_;      // its name there, a single component
    std::string given_;     // the folder of its name as it was given, for `place_`
    std::string place_;
    std::string asideName_; // empty once the item is no longer aside
    FileDescriptor aside_;
};

// The moments where a test acts (`StepHook`): before an item is taken aside, where the taking
// fails with the error the test answers (as a folder this user may not write would refuse it);
// and once a removal has moved the item into its scrap folder and not yet removed it.
enum class AsideStep { taking, removing };

} // namespace platform::runtime
