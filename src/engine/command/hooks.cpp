#include "engine/command/hooks.hpp"

#include <atomic>
#include <memory>
#include <mutex>

#include "doc/caches.hpp"
#include "doc/drawing.hpp"

namespace ovik::engine {
namespace {

// A cell filled at most once. A concurrent second fill waits for the first and is then
// ignored; a filled cell is read without a lock.
template <class T>
class HookCell {
 public:
  bool fill(const T& value) {
    bool filled_now = false;
    std::call_once(once_, [&] {
      value_ = value;
      filled_.store(true, std::memory_order_release);
      filled_now = true;
    });
    return filled_now;
  }
  const T* get() const noexcept { return filled_.load(std::memory_order_acquire) ? &value_ : nullptr; }

 private:
  std::once_flag once_;
  std::atomic<bool> filled_{false};
  T value_{};
};

struct HookSlots {
  HookCell<FileFormatHooks> file_formats;
  HookCell<RasterImageHook> raster_image;
  HookCell<SaveAtVersionHook> save_at_version;
  HookCell<PdfImportHook> pdf_import;
  HookCell<EntityGroupsHooks> entity_groups;
  HookCell<ObjectGroupsHook> object_groups;
  HookCell<UnwritableRecordsHook> unwritable_records;
  HookCell<ReleaseLossesHook> release_losses;
  HookCell<DwgSaveNotesHook> dwg_save_notes;
};

HookSlots& hook_slots() {
  static HookSlots slots;
  return slots;
}

template <class F>
F hook_value(const HookCell<F>& cell) noexcept {
  const F* f = cell.get();
  return f ? *f : nullptr;
}

}  // namespace

SavedFile whole_saved_file(std::string bytes, std::vector<std::string> notes) {
  SavedFile file;
  file.write_into = [whole = std::make_shared<const std::string>(std::move(bytes))](
                        const std::function<bool(std::string_view)>& sink) { return sink(*whole); };
  file.notes = std::move(notes);
  return file;
}

bool set_file_format_hooks(const FileFormatHooks& hooks) { return hook_slots().file_formats.fill(hooks); }
bool set_raster_image_hook(RasterImageHook hook) { return hook_slots().raster_image.fill(hook); }
bool set_save_at_version_hook(SaveAtVersionHook hook) { return hook_slots().save_at_version.fill(hook); }
bool set_pdf_import_hook(PdfImportHook hook) { return hook_slots().pdf_import.fill(hook); }
bool set_entity_groups_hooks(const EntityGroupsHooks& hooks) { return hook_slots().entity_groups.fill(hooks); }
bool set_object_groups_hook(ObjectGroupsHook hook) { return hook_slots().object_groups.fill(hook); }
bool set_unwritable_records_hook(UnwritableRecordsHook hook) { return hook_slots().unwritable_records.fill(hook); }
bool set_release_losses_hook(ReleaseLossesHook hook) { return hook_slots().release_losses.fill(hook); }
bool set_dwg_save_notes_hook(DwgSaveNotesHook hook) { return hook_slots().dwg_save_notes.fill(hook); }

const FileFormatHooks* file_format_hooks() noexcept { return hook_slots().file_formats.get(); }
RasterImageHook raster_image_hook() noexcept { return hook_value(hook_slots().raster_image); }
SaveAtVersionHook save_at_version_hook() noexcept { return hook_value(hook_slots().save_at_version); }
PdfImportHook pdf_import_hook() noexcept { return hook_value(hook_slots().pdf_import); }
const EntityGroupsHooks* entity_groups_hooks() noexcept { return hook_slots().entity_groups.get(); }
ObjectGroupsHook object_groups_hook() noexcept { return hook_value(hook_slots().object_groups); }
UnwritableRecordsHook unwritable_records_hook() noexcept { return hook_value(hook_slots().unwritable_records); }
ReleaseLossesHook release_losses_hook() noexcept { return hook_value(hook_slots().release_losses); }
DwgSaveNotesHook dwg_save_notes_hook() noexcept { return hook_value(hook_slots().dwg_save_notes); }

}  // namespace ovik::engine
