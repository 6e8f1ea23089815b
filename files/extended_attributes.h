#pragma once
// Extended attributes carried from a file to the one that replaces it, as
// owner, group and mode are: the POSIX access ACL (system.posix_acl_access,
// as setfacl writes it) and every other attribute the user can see
// (user.*, security.* ...). A rename puts a new inode in the old one's
// place, and a new inode has none of them.

namespace qingwu {

// Gives the file open as `to` the extended attributes of the file open as
// `from`: each of `from`'s, and no access ACL where `from` has none (a new
// file may have inherited one from its directory's default ACL). A file
// system without extended attributes has nothing to copy. Returns false
// with errno EPERM when an attribute could not be given to `to`.
bool copyExtendedAttributes(int from, int to);

}  // namespace qingwu
