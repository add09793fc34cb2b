/* The shared object's own translation unit; everything it exports comes
   from the plug-in archive, filtered by melodeck.map. */
