// placeholder so the text layer has a translation unit
