#include "io/dxf_read/kept_views.hpp"

#include "base/strings.hpp"
#include "io/dxf_read/groups.hpp"

namespace ovik::io {

std::vector<RawRecord> split_indexed_records(TagSpan tags) {
  std::vector<RawRecord> out;
  std::size_t i = 0;
  while (i < tags.size() && tags[i].code != 0) ++i;
  while (i < tags.size()) {
    std::size_t j = i + 1;
    while (j < tags.size() && tags[j].code != 0) ++j;
    out.push_back(RawRecord{value_text(tags[i].value), i, tags.subspan(i + 1, j - i - 1)});
    i = j;
  }
  return out;
}

RecordLinks record_links(TagSpan groups) {
  RecordLinks links;
  enum class App { None, Reactors, XDict, Other } app = App::None;
  for (const auto& t : groups) {
    if (t.code >= 1000) break;
    if (t.code == 102) {
      const std::string text = value_text(t.value);
      const std::string_view v = base::trim(text);
      if (!v.empty() && v.front() == '{') {
        const std::string_view name = base::trim(v.substr(1));
        app = name == "ACAD_REACTORS" ? App::Reactors : name == "ACAD_XDICTIONARY" ? App::XDict : App::Other;
        if (app == App::Reactors) links.has_reactor_group = true;
      } else {
        app = App::None;
      }
      continue;
    }
    switch (app) {
      case App::None:
        if ((t.code == 5 || t.code == 105) && !links.handle) links.handle = doc::normalize_handle_text(value_text(t.value));
        else if (t.code == 330 && !links.owner) links.owner = doc::normalize_handle_text(value_text(t.value));
        break;
      case App::Reactors: links.reactors.push_back(doc::normalize_handle_text(value_text(t.value))); break;
      case App::XDict:
        if (!links.extension_dictionary) links.extension_dictionary = doc::normalize_handle_text(value_text(t.value));
        break;
      case App::Other: break;
    }
  }
  return links;
}

std::string record_identity_name(TagSpan groups) {
  for (const auto& t : groups) {
    if (t.code >= 1000) break;
    if (t.code == 2) return base::to_ascii_upper(base::trim(value_text(t.value)));
  }
  return {};
}

std::vector<std::pair<std::string, std::string>> kept_dictionary_entries(TagSpan groups) {
  std::vector<std::pair<std::string, std::string>> out;
  std::optional<std::string> pending;
  for (const auto& t : groups) {
    if (t.code >= 1000) break;
    if (t.code == 3) {
      pending = value_text(t.value);
    } else if ((t.code == 350 || t.code == 360) && pending) {
      out.emplace_back(std::move(*pending), doc::normalize_handle_text(value_text(t.value)));
      pending.reset();
    }
  }
  return out;
}

namespace {

bool is_dictionary_kind(std::string_view kind) { return kind == "DICTIONARY" || kind == "ACDBDICTIONARYWDFLT"; }

}  // namespace

HandleContextIndex build_handle_context_index(std::span<const RawRecord> tables, std::span<const RawRecord> blocks,
                                              std::span<const RawRecord> objects) {
  HandleContextIndex index;
  auto enter = [&](const std::optional<std::string>& h, std::string context, std::string name) {
    if (h && !h->empty()) index.try_emplace(*h, doc::HandleContext{std::move(context), std::move(name)});
  };
  for (const auto& r : tables) {
    std::string name = record_identity_name(r.groups);
    if (name.empty() && r.kind != "TABLE") continue;
    enter(record_links(r.groups).handle, r.kind == "TABLE" ? "TABLE" : r.kind, std::move(name));
  }
  std::string block;
  for (const auto& r : blocks) {
    if (r.kind == "BLOCK") {
      block = record_identity_name(r.groups);
      enter(record_links(r.groups).handle, "BLOCK", block);
    } else if (r.kind == "ENDBLK") {
      enter(record_links(r.groups).handle, "ENDBLK", block);
    }
  }
  if (objects.empty() || !is_dictionary_kind(objects.front().kind)) return index;
  enter(record_links(objects.front().groups).handle, "NOD", "");
  std::unordered_map<std::string, const RawRecord*> by_handle;
  for (const auto& r : objects)
    if (auto h = record_links(r.groups).handle) by_handle.try_emplace(*h, &r);
  for (const auto& [name, handle] : kept_dictionary_entries(objects.front().groups)) {
    const std::string upper = base::to_ascii_upper(base::trim(name));
    enter(handle, "NOD", upper);
    const auto it = by_handle.find(handle);
    if (it == by_handle.end() || !is_dictionary_kind(it->second->kind)) continue;
    for (const auto& [sub, sub_handle] : kept_dictionary_entries(it->second->groups))
      enter(sub_handle, "NOD/" + upper, base::to_ascii_upper(base::trim(sub)));
  }
  return index;
}

bool is_proxy_record_type(std::string_view type) {
  const std::string t = base::to_ascii_upper(base::trim(type));
  return t == "ACAD_PROXY_OBJECT" || t == "ACAD_PROXY_ENTITY";
}

}  // namespace ovik::io
