#pragma once

// The candidates of a page (links to other sites with a title) grouped by the shape of
// their place in the page, and the group that reads as the page's results.

#include <string>
#include <vector>

#include "page_reader/link_targets.h"
#include "page_reader/page_tree.h"

namespace page_reader {

struct Candidate {
    int element = 0; // the <a>
    LinkTarget target;
    std::string title;
};

// The results among the candidates (in document order), in page order: empty when no
// group reads convincingly as results.
std::vector<Candidate> result_group(const PageTree& tree, std::vector<Candidate> candidates);

// The block a result of `members` (sorted) stands in: its link's highest ancestor
// holding no other member.
int record_of(const PageTree& tree, const std::vector<int>& members, int element);

} // namespace page_reader
