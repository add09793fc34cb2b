/* The game reaches the builder's out-of-line members through melodeck.so. */
#include <gtest/gtest.h>

#include <dlfcn.h>

// Loads the built plugin with dlopen and looks up nine mangled member names with dlsym, reporting
// each one that does not resolve.
TEST(strtoolexports, outoflinemembersresolvefromtheplugin)
{
    void *plugin = dlopen(MELODECK_PLUGIN_PATH, RTLD_LAZY | RTLD_LOCAL);
    ASSERT_NE(plugin, nullptr) << dlerror();
    // Names are matched as exact strings, so changing a parameter type changes the entry; va_list
    // mangles differently on x86_64, hence two vfmt spellings.
    const char *members[] = {
        "_ZN3mod7strtool7growbufEj",
        "_ZN3mod7strtool10doautogrowEPKcjPj",
#if defined(__x86_64__)
        "_ZN3mod7strtool4vfmtEPKcP13__va_list_tag",
#else
        "_ZN3mod7strtool4vfmtEPKcPc",
#endif
        "_ZN3mod7strtool3fmtEPKcz",
        "_ZN3mod7strtool4joinEPKPKS0_jPKc",
        "_ZNK3mod7strtool6substrEjj",
        "_ZN3mod7strtool7replaceEPKcS2_j",
        "_ZN3mod7strtool5splitEPKcPPS0_",
        "_ZN3mod7strtool8tokenizeEPKcPPS0_",
    };
    for (const char *name : members)
        EXPECT_NE(dlsym(plugin, name), nullptr) << name;
    dlclose(plugin);
}
