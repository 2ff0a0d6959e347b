/*
 * Builds one PageSource on the first call that requests pages with result_page_url and classifies
 * them with todays_engine_marks.
 */
#include "harvest/page_source.h"

#include "harvest/result_page.h"

namespace harvest {

const PageSource& todays_page_source() {
    static const PageSource source = {.page_url = result_page_url, .marks = &todays_engine_marks()};
    return source;
}

} // namespace harvest
