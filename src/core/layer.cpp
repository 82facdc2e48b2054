// placeholder so the core layer has a translation unit
