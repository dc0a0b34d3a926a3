#include "GliderTable.h"

void GliderTable::Add(const std::string&, Glider*)
{
}

void GliderTable::ReconfigureAll()
{
}
