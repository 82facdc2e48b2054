// placeholder so the cli layer has a translation unit
