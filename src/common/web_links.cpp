#include "common/web_links.h"

#include "common/program_folder.h"

namespace zestrano {

std::string product_web_site() { return "file://" + in_program_folder("html/index.htm"); }

}  // namespace zestrano
