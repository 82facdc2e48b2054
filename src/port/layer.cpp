// placeholder so the port layer has a translation unit
