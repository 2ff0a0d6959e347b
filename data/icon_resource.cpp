// The library holds only the window icon; Qt adds the resource data beside this file.
