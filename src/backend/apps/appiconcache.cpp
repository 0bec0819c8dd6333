/*
 * When a new key arrives at 512 entries, insert first removes the 128 lowest keys; replacing an
 * existing key never evicts anything.
 */
#include "apps/appiconcache.h"

namespace apps {

void AppIconCache::insert(const QString &key, const QByteArray &png)
{
    if (!m_icons.contains(key) && m_icons.size() >= kMaxKeys) {
        for (int i = 0; i < kEvictCount && !m_icons.isEmpty(); ++i)
            m_icons.erase(m_icons.begin());
    }
    m_icons.insert(key, png);
}

} // namespace apps
