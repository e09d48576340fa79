/*
 * Chooses a file's description from its TIC and its archive. tic_description settles the order of
 * preference, and DizReader fetches the archive's text through a queue it keeps from one archive
 * to the next.
 */
#include "fileecho/tic_description.h"

#include "bbslists/describe_from_diz.h"
#include "bbslists/description_text.h"
#include "platform/archive/member_queue.h"

namespace fileecho {

namespace archive = platform::archive;

// Defined here because the header only declares MemberQueue, and unique_ptr needs the complete
// type to delete it.
DizReader::DizReader() = default;
DizReader::~DizReader() = default;

std::vector<std::string> DizReader::lines(const std::string& host_path) {
  if (host_path.size() > archive::MemberQueue::kMaxPath) return {};
  if (!queue_) {
    archive::ReadBounds bounds;
    bounds.member = bbslists::kMaxDescriptionMember;
    queue_ = std::make_unique<archive::MemberQueue>(bbslists::kDescriptionMembers, bounds);
  }
  queue_->ask(host_path);
  const archive::MemberText member = queue_->answer();
  if (member.found != archive::Found::member) return {};
  return bbslists::diz_description(member.bytes);
}

std::vector<std::string> tic_description(const Tic& tic, DescriptionFrom prefer, DizReader& diz,
                                         const std::string& archive_host_path) {
  std::vector<std::string> own;
  if (!tic.ldesc.empty()) own = bbslists::description_pieces(tic.ldesc);
  else if (!tic.desc.empty()) own = bbslists::description_pieces({tic.desc});
  // With Tic preferred and a description in the TIC, the archive is not opened at all. An archive
  // without a description falls through to the TIC's own.
  if (prefer == DescriptionFrom::diz || own.empty()) {
    std::vector<std::string> from_archive = diz.lines(archive_host_path);
    if (!from_archive.empty()) return from_archive;
  }
  if (!own.empty()) return own;
  return bbslists::description_pieces({std::string(bbslists::kNoDescription)});
}

}  // namespace fileecho
