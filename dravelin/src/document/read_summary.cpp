#include "dravelin/src/document/read_summary.hpp"

#include <algorithm>

#include "base/numeric.hpp"
#include "dravelin/src/document/cad_document.hpp"

namespace dravelin {

ReadSummary format_document_summary(const CadDocument& document, const ReadCounts& counts,
                                    std::vector<ReaderDiagnostic> diagnostics) {
  ReadSummary summary;
  summary.version = std::string(version_name(document.version));
  summary.diagnostics = std::move(diagnostics);
  summary.counts = counts;
  for (const EntityEntry& entry : document.iter_entities()) {
    const EntityKind kind = entry->kind();
    if (kind != EntityKind::BLOCK && kind != EntityKind::ENDBLK) ++summary.entity_count;
  }
  summary.object_count = document.objects.size();
  document.for_each_table([&](const auto& table) { summary.table_record_count += table.size(); });
  const auto errors = std::ranges::count_if(document.notifications.entries,
                                            [](const Notification& n) { return n.kind == kErrorNotification; });
  summary.error_count =
      ovik::base::saturating_add(static_cast<std::uint64_t>(errors), document.notifications.omitted_errors);
  summary.source_flags = document.source_flags;
  return summary;
}

}  // namespace dravelin
